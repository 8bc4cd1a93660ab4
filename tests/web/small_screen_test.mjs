// tests/web/small_screen_test.mjs -- the page in a narrow window and on a phone (Chromium's emulation of one, with touch)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';

import {
    servePage, startBrowser, onNewPage, waitFrames, canvasPixels, countUnlike, countBright, fieldCentre,
    meanOf, contrast, fogGrey, sceneTolerance, textFloor, screenWidth, screenHeight,
} from './support.mjs';

const require = createRequire(path.join(process.env.VELKARIN_WEB_MODULES ?? '', 'package.json'));
const { devices } = require('playwright-core');

// The frame rate's place at full size: row 0 of the text grid, 11 cells of 11 pixels.
const frameRateWidth = 121;
const frameRateHeight = 16;
// The help text's rows at full size (rows 3 to 20 of 16 pixels).
const helpTop = 48;
const helpBottom = 320;
// The most frames a control is held for while the picture is watched.
const flightFrames = 300;

let server;
let browser;

before(async () => {
    server = await servePage();
    browser = await startBrowser();
});

after(async () => {
    await browser?.close();
    await server?.close();
});

function onPage(name, body, viewport, context = {}) {
    return onNewPage(browser, server.url, name, body, { viewport, context });
}

// Where the page's parts lie, in its own pixels, and how wide the page has grown.
async function layoutOf(page) {
    return page.evaluate(() => {
        const boxOf = (element) => {
            const box = element.getBoundingClientRect();
            return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
        };
        const controls = [...document.querySelectorAll('#touch-controls button')].filter((button) => button.offsetParent);
        return {
            viewport: { width: window.innerWidth, height: window.innerHeight },
            pageWidth: document.documentElement.scrollWidth,
            canvas: boxOf(document.getElementById('screen')),
            dialogButtons: [...document.querySelectorAll('.dialog button')].map(boxOf),
            controls: controls.map((button) => ({ label: button.textContent, ...boxOf(button) })),
        };
    });
}

function assertInside(box, viewport, what) {
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= viewport.width + 0.5 && box.bottom <= viewport.height + 0.5,
        `${what} at ${JSON.stringify(box)} lies outside the ${viewport.width} x ${viewport.height} screen`);
}

// The picture fills the width it is given, 4:3 kept, and lies wholly on the screen.
function assertFitted(layout, width) {
    const { canvas, viewport } = layout;
    assertInside(canvas, viewport, 'the picture');
    assert.ok(Math.abs(canvas.width - width) < 1, `the picture is ${canvas.width} wide, not ${width}`);
    assert.ok(Math.abs(canvas.height - (width * screenHeight) / screenWidth) < 1,
        `the picture is ${canvas.width} x ${canvas.height}, not 4:3`);
    assert.ok(layout.pageWidth <= viewport.width, `the page has grown to ${layout.pageWidth}`);
}

test('on a desktop the picture is 800 x 600 and there are no on-screen controls', async () => {
    await onPage('desktop', async (page) => {
        await page.keyboard.press('n');
        await waitFrames(page, 3);
        const layout = await layoutOf(page);
        assertFitted(layout, screenWidth);
        assert.deepEqual(layout.controls, []);
    }, { width: 1024, height: 768 });
});

test('a window 400 pixels wide shows the whole picture scaled down, the frame rate in its corner', async () => {
    await onPage('narrow window', async (page) => {
        for (const button of (await layoutOf(page)).dialogButtons) assertInside(button, { width: 400, height: 600 }, 'a button');
        await page.keyboard.press('n');
        await waitFrames(page, 3);
        const layout = await layoutOf(page);
        assertFitted(layout, 400);
        assert.deepEqual(layout.controls, [], 'a desktop with a keyboard gets no on-screen controls');
        // The frame rate, at half size, in the top-left corner of what shows.
        const image = await canvasPixels(page);
        assert.ok(countBright(image, 0, 0, frameRateWidth / 2, frameRateHeight / 2, textFloor) > 5,
            'the frame rate in the top-left corner');
    }, { width: 400, height: 600 });
});

// Touches as a touch screen sends them, through the browser's own input, and a
// wait in the page that, unlike Playwright's own calls, does not count as the user's action.
async function touchScreen(page) {
    const client = await page.context().newCDPSession(page);
    return {
        touch: (type, points) => client.send('Input.dispatchTouchEvent', { type, touchPoints: points }),
        waitInPage: (condition) => client.send('Runtime.evaluate', {
            expression: `new Promise((resolve) => { const check = () => ((${condition})() ? resolve(true) :
                requestAnimationFrame(check)); check(); })`,
            awaitPromise: true,
        }),
        valueInPage: async (expression) =>
            (await client.send('Runtime.evaluate', { expression, returnByValue: true })).result.value,
        detach: () => client.detach(),
    };
}

function centreOf(box) {
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
}

test('on a phone the page fits the screen, a finger looks around and the controls hold the keys', async () => {
    await onPage('phone', async (page) => {
        let layout = await layoutOf(page);
        assert.equal(layout.viewport.width, 393);
        assert.ok(layout.pageWidth <= layout.viewport.width, `the page has grown to ${layout.pageWidth}`);
        assert.equal(layout.dialogButtons.length, 2);
        for (const button of layout.dialogButtons) assertInside(button, layout.viewport, 'a button of the start box');
        await page.tap('.dialog button:nth-child(2)');
        await waitFrames(page, 3);

        layout = await layoutOf(page);
        assertFitted(layout, 393);
        const labels = layout.controls.map((control) => control.label);
        assert.deepEqual(labels, ['\u25B2', '\u25BC', 'H', 'L', 'T', 'F', '1', '2', '3', 'F1', 'Esc']);
        for (const control of layout.controls) {
            assertInside(control, layout.viewport, `the control ${control.label}`);
            const overlaps = control.bottom > layout.canvas.top && control.top < layout.canvas.bottom;
            assert.ok(!overlaps, `the control ${control.label} covers the picture`);
        }
        const control = (label) => centreOf(layout.controls.find((each) => each.label === label));
        const screen = await touchScreen(page);

        // A drag to the right turns the view right, as the mouse does: the field moves left.
        const start = centreOf(layout.canvas);
        const before = fieldCentre(await canvasPixels(page), 40);
        await screen.touch('touchStart', [start]);
        for (let step = 1; step <= 4; ++step)
            await screen.touch('touchMove', [{ x: start.x + step * 25, y: start.y }]);
        await screen.touch('touchEnd', []);
        await waitFrames(page, 3);
        const turned = fieldCentre(await canvasPixels(page), 40);
        assert.ok(turned < before - 25, `the field's centre at x ${turned} after the drag against ${before}`);

        // H held on the screen shows the help; lifted, it goes.
        const help = async () => {
            const image = await canvasPixels(page);
            const scale = image.width / screenWidth;
            return countBright(image, 0, Math.round(helpTop * scale), image.width, Math.round(helpBottom * scale), textFloor);
        };
        await screen.touch('touchStart', [control('H')]);
        await waitFrames(page, 3);
        const held = await help();
        await screen.touch('touchEnd', []);
        await waitFrames(page, 3);
        assert.ok(held > 300, `help text lights ${held} pixels while H is held`);
        assert.equal(await help(), 0, 'the help goes once H is lifted');

        // The switches on the screen do what their keys do while held (the picture's
        // regions as at full size, scaled): L and T light up the faces of the two nearest
        // cubes (unlit, untextured), F takes the fog away (a dark sky); 3, 2 and 1 choose the fog.
        const scaled = (value) => Math.round((value * layout.canvas.width) / screenWidth);
        const face = (image) => meanOf(image, scaled(200), scaled(380), scaled(320), scaled(500))
            .reduce((sum, value) => sum + value) / 3;
        const sky = (image) => meanOf(image, 0, scaled(20), image.width, scaled(75)).reduce((sum, value) => sum + value) / 3;
        const withControlHeld = async (label, action) => {
            await screen.touch('touchStart', [control(label)]);
            await waitFrames(page, 3);
            const result = await action();
            await screen.touch('touchEnd', []);
            await waitFrames(page, 2);
            return result;
        };
        const base = await canvasPixels(page);
        for (const label of ['L', 'T']) {
            const lit = await withControlHeld(label, () => canvasPixels(page));
            assert.ok(face(lit) > face(base) + 10, `faces ${face(lit)} with ${label} held against ${face(base)}`);
        }
        const clear = await withControlHeld('F', () => canvasPixels(page));
        assert.ok(sky(clear) < 20 && sky(base) > 120, `the sky's mean ${sky(clear)} while F is held, ${sky(base)} before`);
        const far = (image) => contrast(image, scaled(260), scaled(340));
        const near = (image) => contrast(image, scaled(80), image.height);
        const exponential = await canvasPixels(page);
        await withControlHeld('3', () => null);
        const linear = await canvasPixels(page);
        await withControlHeld('2', () => null);
        const squared = await canvasPixels(page);
        await withControlHeld('1', () => null);
        const again = await canvasPixels(page);
        assert.ok(near(linear) > near(exponential) * 1.5, `linear ${near(linear)} against ${near(exponential)}`);
        assert.ok(far(squared) < far(exponential) * 0.5, `squared ${far(squared)} against ${far(exponential)}`);
        assert.ok(far(again) > far(squared) * 2, `exponential again ${far(again)} against squared ${far(squared)}`);

        // F1 switches to fullscreen and back; the controls stay on the screen. The browser
        // lets the page take the screen only just after the user's action, which a touch is
        // not and a lift is: the earlier actions are let lapse (the browser keeps one for 5
        // seconds), the control held for a few frames, and only its lift may start the switch.
        for (const fullscreen of [true, false]) {
            if (fullscreen) await screen.waitInPage('() => !navigator.userActivation.isActive');
            await screen.touch('touchStart', [control('F1')]);
            const until = (await screen.valueInPage('VelkarinLayer.framesPresented')) + 3;
            await screen.waitInPage(`() => VelkarinLayer.framesPresented >= ${until} ||
                document.querySelector('.dialog') !== null`);
            await screen.touch('touchEnd', []);
            // A refused request is a box saying the mode failed.
            await page.waitForFunction((wanted) => (document.fullscreenElement !== null) === wanted ||
                document.querySelector('.dialog') !== null, fullscreen);
            assert.equal(await page.evaluate(() => document.querySelector('.dialog')?.innerText ?? null), null);
            await waitFrames(page, 3);
            layout = await layoutOf(page);
            assert.equal(layout.controls.length, labels.length, `the controls ${fullscreen ? 'in fullscreen' : 'after it'}`);
            for (const control of layout.controls) assertInside(control, layout.viewport, `the control ${control.label}`);
        }

        // Flying back leaves the cubes behind, flying forward brings them near again: each
        // control is held until the picture shows it, for a few seconds at most.
        const coverage = (image) => countUnlike(image, 0, 10, image.width, image.height, fogGrey, sceneTolerance);
        const holdUntil = async (label, reached) => {
            await screen.touch('touchStart', [control(label)]);
            let image = await canvasPixels(page);
            for (let frame = 0; frame < flightFrames && !reached(image); ++frame) {
                await waitFrames(page, 1);
                image = await canvasPixels(page);
            }
            await screen.touch('touchEnd', []);
            return coverage(image);
        };
        const from = coverage(await canvasPixels(page));
        const backed = await holdUntil('\u25BC', (image) => coverage(image) < from * 0.7);
        assert.ok(backed < from * 0.7, `cubes cover ${backed} pixels after flying back, ${from} before`);
        const closer = await holdUntil('\u25B2', (image) => coverage(image) > from);
        assert.ok(closer > from, `cubes cover ${closer} pixels after flying forward, ${from} at the start`);

        // Esc ends the program.
        await screen.touch('touchStart', [control('Esc')]);
        await page.waitForSelector('#ended', { state: 'visible' });
        await screen.touch('touchEnd', []);
        await screen.detach();
    }, undefined, devices['Pixel 5']);
});
