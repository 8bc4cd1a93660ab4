// tests/web/escape_test.mjs -- Escape as a user meets it: a headed Chromium in a private Xvfb, real X key presses
//
// The browser keeps Escape for itself while the pointer is locked (it gives the
// pointer back) and, unless the page holds the key, in fullscreen. What the
// user sees is written in the README's "In a browser"; these cases hold it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';

import { servePage, startXvfb, waitFrames } from './support.mjs';

const require = createRequire(path.join(process.env.VELKARIN_WEB_MODULES ?? '', 'package.json'));
const { chromium } = require('playwright-core');

// How long a person holds a key: longer than a frame.
const keyHoldSeconds = '0.2';

let server;
let xvfb;
let display;
let browser;

function xdotool(...args) {
    execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } });
}

function holdKey(key) {
    xdotool('keydown', key, 'sleep', keyHoldSeconds, 'keyup', key);
}

// Holds the key until the page shows the program has ended: a loaded machine
// can take longer than any fixed hold over one frame.
async function holdKeyUntilEnded(page, key) {
    xdotool('keydown', key);
    try {
        await page.waitForFunction(() => document.body.classList.contains('ended'));
    } finally {
        xdotool('keyup', key);
    }
}

before(async () => {
    server = await servePage();
    ({ child: xvfb, display } = await startXvfb());
    browser = await chromium.launch({
        executablePath: process.env.VELKARIN_CHROMIUM,
        headless: false,
        env: { ...process.env, DISPLAY: display },
        args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
            '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
            '--window-position=0,0', '--window-size=1280,1024'],
    });
});

after(async () => {
    await browser?.close();
    xvfb?.kill();
    await server?.close();
});

async function startPage(answer) {
    const context = await browser.newContext({ viewport: null });
    const page = await context.newPage();
    page.velkarinErrors = [];
    page.on('pageerror', (error) => page.velkarinErrors.push(error.message));
    await page.goto(server.url);
    await page.waitForSelector('.dialog');
    await page.bringToFront();
    holdKey(answer);
    await waitFrames(page, 3);
    return page;
}

const ended = (page) => page.evaluate(() => document.body.classList.contains('ended'));

test('in a window with the pointer locked, the first Escape gives the pointer back and the next one ends', async () => {
    const page = await startPage('n');
    const box = await page.locator('#screen').boundingBox();
    // The click lands on the picture: the window's place on the screen plus the page's offset inside it.
    const origin = await page.evaluate(() => [window.screenX + (window.outerWidth - window.innerWidth) / 2,
        window.screenY + window.outerHeight - window.innerHeight]);
    xdotool('mousemove', String(Math.round(origin[0] + box.x + 400)), String(Math.round(origin[1] + box.y + 450)),
        'click', '1');
    await page.waitForFunction(() => document.pointerLockElement !== null);
    holdKey('Escape');
    await page.waitForFunction(() => document.pointerLockElement === null);
    await waitFrames(page, 3);
    assert.equal(await ended(page), false, 'the program goes on after the browser took Escape');
    await holdKeyUntilEnded(page, 'Escape');
    assert.deepEqual(page.velkarinErrors, []);
    await page.context().close();
});

test('in fullscreen one Escape ends the program and leaves fullscreen', async () => {
    const page = await startPage('y');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await holdKeyUntilEnded(page, 'Escape');
    await page.waitForFunction(() => document.fullscreenElement === null);
    assert.deepEqual(page.velkarinErrors, []);
    await page.context().close();
});
