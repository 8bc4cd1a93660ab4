// tests/web/switches_test.mjs -- 200 switches with F1: every GL object of a window goes with it, nothing grows
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { servePage, startBrowser, openPage, closePage, waitFrames } from './support.mjs';

const switches = 200;

test(`${switches} switches between fullscreen and a window leave as many GL objects as the first window had`, async () => {
    const server = await servePage();
    const browser = await startBrowser();
    try {
        const page = await openPage(browser, server.url);
        await page.keyboard.press('n');
        await waitFrames(page, 3);
        const liveObjects = () => page.evaluate(() => ({ ...window.velkarinLiveGlObjects }));
        const memory = () => page.evaluate(() => HEAP8.length);
        const first = await liveObjects();
        const firstMemory = await memory();
        assert.ok(first.texture >= 2 && first.buffer >= 2, `the first window's objects: ${JSON.stringify(first)}`);
        for (let count = 1; count <= switches; ++count) {
            const shown = await page.evaluate(() => VelkarinLayer.windowsShown);
            await page.keyboard.down('F1');
            await page.waitForFunction((before) => VelkarinLayer.windowsShown > before, shown, { polling: 5 });
            await page.keyboard.up('F1');
        }
        await waitFrames(page, 2);
        // An even number of switches: windowed again, as at the start.
        assert.equal(await page.evaluate(() => document.fullscreenElement), null);
        assert.deepEqual(await liveObjects(), first);
        assert.equal(await memory(), firstMemory);
        assert.deepEqual(page.velkarinErrors, []);
        await closePage(page);
    } finally {
        await browser.close();
        await server.close();
    }
});
