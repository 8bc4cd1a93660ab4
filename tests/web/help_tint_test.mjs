// tests/web/help_tint_test.mjs -- the help screen's tinted credit line in the colour the overlay sets, as Mesa draws it
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {
    servePage, startBrowser, openPage, closePage, withKeyHeld, canvasPixels, saveArtifact, pixelAt, decodePpm,
    artifactsDir,
} from './support.mjs';

// The help screen's layout (overlay/): cells 11 pixels across, rows 16 high
// from the top. Row 3 is the white title, row 4 the credit line, drawn with
// the colour (0.9, 0.9, 1.0).
const cellWidth = 11;
const rowHeight = 16;
const lines = {
    title: { row: 3, column: 18, length: 'Program: Velkarin'.length },
    credit: { row: 4, column: 13, length: 'by the Velkarin authors'.length },
};
const creditTint = [0.9, 0.9, 1.0];
// A glyph pixel counts where its blue channel saturates: there the glyph's
// white texel, times the line's colour, is added to what is under it, so the
// blue says nothing of the scene and red and green fall short of it by about
// the colour's shortfall wherever the scene under the text is not white.
const saturated = 250;
// The least number of saturated pixels a line of this length shows.
const leastGlyphPixels = 100;
// The most the page's shortfall may differ from Mesa's, in levels of 255:
// the scene under the text differs a little between the two (the page's cubes
// have spun on).
const mesaTolerance = 3;

// Mean shortfall of red and of green below blue over a line's saturated pixels, in levels of 255.
function shortfall(image, line) {
    const sum = [0, 0];
    let count = 0;
    const top = line.row * rowHeight;
    const left = line.column * cellWidth;
    for (let y = top; y < top + rowHeight; ++y)
        for (let x = left; x < left + line.length * cellWidth + 5; ++x) {
            const [red, green, blue] = pixelAt(image, x, y);
            if (blue < saturated) continue;
            sum[0] += blue - red;
            sum[1] += blue - green;
            ++count;
        }
    return { count, red: sum[0] / count, green: sum[1] / count };
}

test('the help screen draws its credit line in the tint the overlay asks for, its title in white', async () => {
    fs.mkdirSync(artifactsDir, { recursive: true });
    const referenceFile = path.join(artifactsDir, 'help-tint-mesa.ppm');
    execFileSync(process.env.VELKARIN_REFERENCE_FRAME, [referenceFile, 'help'], { stdio: 'inherit' });
    const mesa = decodePpm(referenceFile);
    const mesaCredit = shortfall(mesa, lines.credit);
    const server = await servePage();
    const browser = await startBrowser();
    let page;
    try {
        page = await openPage(browser, server.url);
        await page.keyboard.press('n');
        const help = await withKeyHeld(page, 'h', () => canvasPixels(page));
        assert.deepEqual(page.velkarinErrors, []);
        const title = shortfall(help, lines.title);
        const credit = shortfall(help, lines.credit);
        const message = `saturated pixels and the red and green shortfall: title ${JSON.stringify(title)}, ` +
            `credit line ${JSON.stringify(credit)}; Mesa's credit line ${JSON.stringify(mesaCredit)}`;
        console.log(message);
        if (Math.abs(credit.red - mesaCredit.red) > mesaTolerance) saveArtifact('help-tint-page.ppm', help);
        assert.ok(title.count >= leastGlyphPixels && credit.count >= leastGlyphPixels, message);
        // The title's white adds as much to red and green as to blue.
        assert.ok(title.red <= 2 && title.green <= 2, message);
        // The tint's shortfall of (1 - 0.9) of full scale, less what the scene under it makes up.
        const asked = 255 * (creditTint[2] - creditTint[0]);
        for (const channel of ['red', 'green']) {
            assert.ok(credit[channel] >= asked / 3, message);
            assert.ok(Math.abs(credit[channel] - mesaCredit[channel]) <= mesaTolerance, message);
        }
    } finally {
        if (page) await closePage(page);
        await browser.close();
        await server.close();
    }
});
