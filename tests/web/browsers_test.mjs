// tests/web/browsers_test.mjs -- the page in Debian's Firefox ESR (Puppeteer over WebDriver BiDi) and WebKitGTK
// (MiniBrowser through WebKitWebDriver), each headed in a private Xvfb under openbox with real X input: the question,
// N and Y, the scene, the keys, Escape in a window and in fullscreen, the end text, and the page opened from its file
//
// Neither browser has the keyboard lock: in fullscreen the first Escape is the
// browser's, which leaves fullscreen, and the next one ends the program, as the
// README's "In a browser" says.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import net from 'node:net';
import path from 'node:path';

import {
    pageDir, servePage, startXvfb, decodePng, countUnlike, countBright, fogGrey, sceneTolerance, textFloor,
} from './support.mjs';

const require = createRequire(path.join(process.env.VELKARIN_WEB_MODULES ?? '', 'package.json'));
const puppeteer = require('puppeteer-core');

// How long a person holds a key: longer than a frame.
const keyHoldSeconds = '0.2';
// The help text's rows (3 to 20 of 16 pixels).
const helpTop = 48;
const helpBottom = 320;
// From the start view only fog lies above the nearest cubes and below the frame rate.
const skyTop = 20;
const skyBottom = 75;
const skyTolerance = 3;
const black = [0, 0, 0];
const windowWidth = 1280;
const windowHeight = 1024;

let server;
let xvfb;
let display;
let windowManager;

// A window manager gives the browser's window the focus a click asks for, as on a desktop.
before(async () => {
    server = await servePage();
    ({ child: xvfb, display } = await startXvfb());
    windowManager = spawn('openbox', ['--sm-disable'], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
});

after(async () => {
    windowManager?.kill();
    xvfb?.kill();
    await server?.close();
});

function xdotool(...args) {
    execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } });
}

// Firefox through Puppeteer: the page's script as a function's text, the canvas as a PNG.
async function startFirefox() {
    const browser = await puppeteer.launch({
        browser: 'firefox',
        executablePath: process.env.VELKARIN_FIREFOX,
        headless: false,
        env: { ...process.env, DISPLAY: display },
        args: [`--width=${windowWidth}`, `--height=${windowHeight}`],
        // Mesa's software GL is all the Xvfb has: WebGL on it.
        extraPrefsFirefox: { 'webgl.force-enabled': true },
    });
    const [page] = await browser.pages();
    return {
        goto: (url) => page.goto(url),
        evaluate: (source) => page.evaluate(`(${source})()`),
        waitFor: (source) => page.waitForFunction(`(${source})()`, { polling: 20, timeout: 0 }),
        canvasPng: async () => Buffer.from(await (await page.$('#screen')).screenshot()),
        close: () => browser.close(),
    };
}

async function freePort() {
    const probe = net.createServer();
    await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
    const { port } = probe.address();
    await new Promise((resolve) => probe.close(resolve));
    return port;
}

// WebKitGTK's MiniBrowser through WebKitWebDriver's classic WebDriver.
async function startWebKit() {
    const port = await freePort();
    const driver = spawn(process.env.VELKARIN_WEBKIT_DRIVER, [`--port=${port}`, '--host=127.0.0.1'],
        { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
    const base = `http://127.0.0.1:${port}`;
    async function call(method, route, body) {
        const response = await fetch(base + route, {
            method, headers: { 'Content-Type': 'application/json' }, body: body ? JSON.stringify(body) : undefined,
        });
        const answer = await response.json();
        if (!response.ok) throw new Error(`WebDriver ${route}: ${JSON.stringify(answer.value)}`);
        return answer.value;
    }
    // The driver listens a moment after it starts: its port is tried until it answers.
    let session = null;
    while (session === null) {
        session = await call('POST', '/session', { capabilities: { alwaysMatch: {
            'webkitgtk:browserOptions': { binary: process.env.VELKARIN_MINIBROWSER, args: ['--automation'] },
        } } }).catch(async (failure) => {
            if (!/fetch failed/.test(failure.message) || driver.exitCode !== null) throw failure;
            await new Promise((resolve) => setTimeout(resolve, 50));
            return null;
        });
    }
    const route = `/session/${session.sessionId}`;
    await call('POST', `${route}/timeouts`, { script: 600000 });
    await call('POST', `${route}/window/rect`, { x: 0, y: 0, width: windowWidth, height: windowHeight });
    return {
        goto: (url) => call('POST', `${route}/url`, { url }),
        evaluate: (source) => call('POST', `${route}/execute/sync`, { script: `return (${source})();`, args: [] }),
        waitFor: (source) => call('POST', `${route}/execute/async`, {
            script: `const done = arguments[0]; const check = () => ((${source})() ? done(true) : setTimeout(check, 20)); check();`,
            args: [],
        }),
        canvasPng: async () => {
            const element = await call('POST', `${route}/element`, { using: 'css selector', value: '#screen' });
            return Buffer.from(await call('GET', `${route}/element/${Object.values(element)[0]}/screenshot`), 'base64');
        },
        close: async () => {
            await call('DELETE', route).catch(() => {});
            driver.kill();
        },
    };
}

// Keys as a person presses them, through the X server to the window under the pointer.
function holdKey(key) {
    xdotool('mousemove', String(windowWidth / 2), String(windowHeight / 2), 'keydown', key, 'sleep', keyHoldSeconds,
        'keyup', key);
}

// Waits until the program has presented count more frames, or has ended (and presents none).
async function waitFrames(browser, count) {
    const start = await browser.evaluate('() => VelkarinLayer.framesPresented');
    await browser.waitFor(`() => VelkarinLayer.framesPresented >= ${start + count} ||
        document.body.classList.contains('ended')`);
}

async function canvasPixels(browser) {
    return decodePng(await browser.canvasPng());
}

const dialogText = (browser) => browser.evaluate("() => document.querySelector('.dialog')?.innerText ?? null");
const ended = (browser) => browser.evaluate("() => document.body.classList.contains('ended')");
const helpLit = (image) => countBright(image, 0, helpTop, image.width, helpBottom, textFloor);

async function atQuestion(browser) {
    await browser.waitFor("() => document.querySelector('.dialog') !== null");
    assert.match(await dialogText(browser), /Would You Like To Run In Fullscreen Mode\?/);
}

// Holds Escape until the program has ended: a loaded machine can take longer than any fixed hold.
async function escapeUntilEnded(browser) {
    xdotool('mousemove', String(windowWidth / 2), String(windowHeight / 2), 'keydown', 'Escape');
    try {
        await browser.waitFor("() => document.body.classList.contains('ended')");
    } finally {
        xdotool('keyup', 'Escape');
    }
    assert.match(await browser.evaluate("() => document.getElementById('ended').innerText"), /Velkarin has ended\./);
}

// A click on the page below the box, as a user gives the browser's window the focus.
async function focusPage(browser) {
    const [x, y] = await browser.evaluate(`() => [
        window.screenX + (window.outerWidth - window.innerWidth) / 2 + window.innerWidth / 2,
        window.screenY + window.outerHeight - 20]`);
    xdotool('mousemove', String(Math.round(x)), String(Math.round(y)), 'click', '1');
    await browser.waitFor('() => document.hasFocus()');
}

async function playThrough(browser) {
    await browser.goto(server.url);
    await atQuestion(browser);
    await focusPage(browser);

    // N: the scene in a window, the frame rate in its corner; H held shows the help.
    holdKey('n');
    await waitFrames(browser, 3);
    assert.equal(await dialogText(browser), null);
    const scene = await canvasPixels(browser);
    assert.equal(scene.width, 800);
    const covered = countUnlike(scene, 0, 16, scene.width, scene.height, fogGrey, sceneTolerance);
    assert.ok(covered > 20000, `cubes cover ${covered} pixels`);
    assert.ok(countBright(scene, 0, 0, 121, 16, textFloor) > 20, 'the frame rate in the top-left corner');
    assert.equal(helpLit(scene), 0);
    assert.equal(countUnlike(scene, 0, skyTop, scene.width, skyBottom, fogGrey, skyTolerance), 0, 'fog above the cubes');
    // Held keys: H shows the help, F takes the fog away (a black sky); let go, both are back as they were.
    const held = {
        h: (image) => assert.ok(helpLit(image) > 2000, `help text lights ${helpLit(image)} pixels while H is held`),
        f: (image) => assert.equal(countUnlike(image, 0, skyTop, image.width, skyBottom, black, skyTolerance), 0,
            'a black sky while F is held'),
    };
    for (const [key, check] of Object.entries(held)) {
        xdotool('mousemove', String(windowWidth / 2), String(windowHeight / 2), 'keydown', key);
        try {
            await waitFrames(browser, 3);
            check(await canvasPixels(browser));
        } finally {
            xdotool('keyup', key);
        }
    }
    await waitFrames(browser, 3);
    const after = await canvasPixels(browser);
    assert.equal(helpLit(after), 0, 'the help goes once H is let go');
    assert.equal(countUnlike(after, 0, skyTop, after.width, skyBottom, fogGrey, skyTolerance), 0, 'the fog back');

    // Escape in the window ends the program; the page offers to start again.
    await escapeUntilEnded(browser);
    holdKey('Return');
    await atQuestion(browser);

    // Y: fullscreen. The first Escape is the browser's and leaves fullscreen, the program goes on; the next ends it.
    holdKey('y');
    await browser.waitFor('() => document.fullscreenElement !== null');
    await waitFrames(browser, 3);
    holdKey('Escape');
    await browser.waitFor('() => document.fullscreenElement === null');
    await waitFrames(browser, 3);
    assert.equal(await ended(browser), false, 'the program goes on after the browser took Escape');
    await escapeUntilEnded(browser);
}

// Opened from its file, the page runs the program that has everything inside it.
async function fromFile(browser) {
    await browser.goto('file://' + path.join(pageDir, 'velkarin.html'));
    await atQuestion(browser);
    await focusPage(browser);
    holdKey('n');
    await waitFrames(browser, 3);
    const scene = await canvasPixels(browser);
    const covered = countUnlike(scene, 0, 16, scene.width, scene.height, fogGrey, sceneTolerance);
    assert.ok(covered > 20000, `from the file, cubes cover ${covered} pixels`);
}

for (const [name, start] of [['Firefox', startFirefox], ['WebKitGTK', startWebKit]]) {
    test(`${name}: the question, the scene, the keys, Escape in a window and in fullscreen, the end; from the file`,
        async () => {
            const browser = await start();
            try {
                await playThrough(browser);
                await fromFile(browser);
            } finally {
                await browser.close();
            }
        });
}
