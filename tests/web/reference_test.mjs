// tests/web/reference_test.mjs -- the page's first frame against Mesa's picture of the same frame, channel by channel
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {
    servePage, startBrowser, openPage, closePage, canvasPixels, decodePpm, saveArtifact, artifactsDir,
    screenWidth, screenHeight,
} from './support.mjs';

// The frame-rate text (row 0, at most 11 cells of 11 pixels plus the last
// glyph's overhang) shows the time each side took, so it is left out.
const frameRateRight = 11 * 11 + 5;
const frameRateBottom = 16;
// The pictures are compared in blocks of 8 x 8 pixels: a cube's edge that one
// rasteriser puts a pixel further than the other changes single pixels a lot
// and a block's mean little.
const block = 8;
// The largest difference of a block's mean, in any channel, that the two GL
// implementations may show (levels of 255).
const blockTolerance = 4;
// And of the whole picture's mean difference per channel.
const meanTolerance = 0.3;

function blockMeans(image, x0, y0) {
    const sum = [0, 0, 0];
    let count = 0;
    for (let y = y0; y < y0 + block; ++y)
        for (let x = x0; x < x0 + block; ++x) {
            if (x < frameRateRight && y < frameRateBottom) continue;
            for (let channel = 0; channel < 3; ++channel) sum[channel] += image.rgb[(y * image.width + x) * 3 + channel];
            ++count;
        }
    return count ? sum.map((value) => value / count) : null;
}

test('the page draws the first frame as Mesa draws it', async () => {
    fs.mkdirSync(artifactsDir, { recursive: true });
    const referenceFile = path.join(artifactsDir, 'reference-mesa.ppm');
    execFileSync(process.env.VELKARIN_REFERENCE_FRAME, [referenceFile], { stdio: 'inherit' });
    const mesa = decodePpm(referenceFile);
    assert.deepEqual([mesa.width, mesa.height], [screenWidth, screenHeight]);

    const server = await servePage();
    const browser = await startBrowser();
    let page;
    try {
        // The page holds the program after its first frame, which stays on the canvas.
        page = await openPage(browser, server.url, '?frames=1');
        await page.keyboard.press('n');
        await page.waitForFunction(() => VelkarinLayer.framesPresented >= 1);
        const web = await canvasPixels(page);
        saveArtifact('reference-page.ppm', web);
        assert.deepEqual(page.velkarinErrors, []);

        let largestPixel = 0;
        let largestBlock = 0;
        const meanDifference = [0, 0, 0];
        let pixels = 0;
        for (let y = 0; y < screenHeight; ++y)
            for (let x = 0; x < screenWidth; ++x) {
                if (x < frameRateRight && y < frameRateBottom) continue;
                for (let channel = 0; channel < 3; ++channel) {
                    const index = (y * screenWidth + x) * 3 + channel;
                    const difference = Math.abs(web.rgb[index] - mesa.rgb[index]);
                    largestPixel = Math.max(largestPixel, difference);
                    meanDifference[channel] += difference;
                }
                ++pixels;
            }
        for (let y = 0; y < screenHeight; y += block)
            for (let x = 0; x < screenWidth; x += block) {
                const a = blockMeans(web, x, y);
                const b = blockMeans(mesa, x, y);
                if (!a) continue;
                for (let channel = 0; channel < 3; ++channel)
                    largestBlock = Math.max(largestBlock, Math.abs(a[channel] - b[channel]));
            }
        const means = meanDifference.map((sum) => sum / pixels);
        console.log(`largest difference: ${largestPixel} in one pixel, ${largestBlock.toFixed(2)} in an 8 x 8 ` +
            `block's mean (tolerance ${blockTolerance}); mean per channel ${means.map((m) => m.toFixed(3)).join(' ')} ` +
            `(tolerance ${meanTolerance})`);
        assert.ok(largestBlock <= blockTolerance, `a block differs by ${largestBlock}`);
        for (const mean of means) assert.ok(mean <= meanTolerance, `the mean difference is ${mean}`);
    } finally {
        if (page) await closePage(page);
        await browser.close();
        await server.close();
    }
});
