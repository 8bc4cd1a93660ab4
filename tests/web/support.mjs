// tests/web/support.mjs -- the page served on 127.0.0.1, Debian's Chromium through Playwright, and the canvas's pixels
import { createRequire } from 'node:module';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';

const require = createRequire(path.join(process.env.VELKARIN_WEB_MODULES ?? '', 'package.json'));
const { chromium } = require('playwright-core');

export const pageDir = process.env.VELKARIN_PAGE_DIR;
export const artifactsDir = process.env.VELKARIN_TEST_ARTIFACTS ?? path.join(pageDir ?? '.', 'artifacts');
const chromiumBinary = process.env.VELKARIN_CHROMIUM;

// The render window's client area.
export const screenWidth = 800;
export const screenHeight = 600;

const contentTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
};

// Serves the page's folder on 127.0.0.1 at a port the system chooses, so that
// runs side by side never collide. ?nofullscreen serves the page with
// fullscreen forbidden, as a site may set it; withhold names a file of the
// page that is not found, as on a server that lacks it.
export async function servePage({ withhold = null } = {}) {
    const server = http.createServer((request, response) => {
        const address = new URL(request.url, 'http://127.0.0.1');
        const name = path.basename(address.pathname);
        const file = path.join(pageDir, name);
        fs.readFile(file, (error, body) => {
            if (error || name === withhold) {
                response.writeHead(404);
                response.end();
                return;
            }
            const headers = { 'Content-Type': contentTypes[path.extname(name)] ?? 'application/octet-stream' };
            if (address.searchParams.has('nofullscreen')) headers['Permissions-Policy'] = 'fullscreen=()';
            response.writeHead(200, headers);
            response.end(body);
        });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const url = `http://127.0.0.1:${server.address().port}/velkarin.html`;
    return { url, close: () => new Promise((resolve) => server.close(resolve)) };
}

// Xvfb on a display number it chooses itself, so that runs side by side never collide.
export function startXvfb() {
    return new Promise((resolve, reject) => {
        const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
            { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
        let text = '';
        child.stdio[3].on('data', (chunk) => {
            text += chunk;
            if (text.includes('\n')) resolve({ child, display: ':' + text.trim() });
        });
        child.on('error', reject);
        child.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
    });
}

// Headless Chromium drawing WebGL with SwiftShader; no network of its own.
// moreArgs go to Chromium besides (--disable-webgl for a browser without it; the benchmark lifts the frame-rate limit).
export async function startBrowser(moreArgs = []) {
    const args = [
        '--use-gl=angle',
        '--use-angle=swiftshader',
        '--enable-unsafe-swiftshader',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        '--disable-renderer-backgrounding',
        '--disable-background-timer-throttling',
        ...moreArgs,
    ];
    return chromium.launch({ executablePath: chromiumBinary, headless: true, args });
}

// Counts the WebGL objects alive in the page: every create and delete of the
// context is seen, whoever makes it.
function countWebGlObjects() {
    const live = { texture: 0, buffer: 0, program: 0, shader: 0, framebuffer: 0, renderbuffer: 0 };
    window.velkarinLiveGlObjects = live;
    const prototype = WebGLRenderingContext.prototype;
    for (const kind of Object.keys(live)) {
        const suffix = kind[0].toUpperCase() + kind.slice(1);
        const create = prototype['create' + suffix];
        const remove = prototype['delete' + suffix];
        prototype['create' + suffix] = function (...rest) {
            const made = create.apply(this, rest);
            if (made) live[kind] += 1;
            return made;
        };
        prototype['delete' + suffix] = function (object, ...rest) {
            if (object && !object.velkarinDeleted) {
                object.velkarinDeleted = true;
                live[kind] -= 1;
            }
            return remove.call(this, object, ...rest);
        };
    }
}

// A new page at the start question (or at what waitFor selects). Errors of the
// page are collected; a test ends with expectNoPageErrors. context holds
// Playwright's options of the browser context (a device's emulation); the
// page's service worker is kept out unless they allow it, so that each case
// meets the server itself.
export async function openPage(browser, url, query = '', viewport = { width: 1024, height: 768 },
                               { context: contextOptions = {}, waitFor = '.dialog' } = {}) {
    const context = await browser.newContext({ viewport, serviceWorkers: 'block', ...contextOptions });
    const page = await context.newPage();
    page.velkarinErrors = [];
    page.on('pageerror', (error) => page.velkarinErrors.push(error.message));
    page.on('console', (message) => {
        if (message.type() === 'error') page.velkarinErrors.push(message.text());
    });
    await page.addInitScript(countWebGlObjects);
    await page.goto(url + query);
    await page.waitForSelector(waitFor);
    return page;
}

export async function closePage(page) {
    await page.context().close();
}

// Runs body on a new page (openPage's query, viewport and options); the page
// must raise no error of its own. A failing case leaves the canvas's picture
// among the artifacts.
export async function onNewPage(browser, url, name, body, { query = '', viewport = undefined, ...options } = {}) {
    const page = await openPage(browser, url, query, viewport, options);
    try {
        await body(page);
        assert.deepEqual(page.velkarinErrors, [], `errors on the page during "${name}"`);
    } catch (failure) {
        try {
            saveArtifact(`${name.replace(/\W+/g, '-')}.ppm`, await canvasPixels(page));
        } catch {
            // The picture is a help for the reader of the failure, no more.
        }
        throw failure;
    } finally {
        await closePage(page);
    }
}

// The box on the page: its caption, text, buttons and the focused one.
export async function dialogOf(page) {
    return page.evaluate(() => {
        const box = document.querySelector('.dialog');
        if (!box) return null;
        const buttons = [...box.querySelectorAll('button')];
        return {
            caption: box.querySelector('.dialog-caption').textContent,
            text: box.querySelector('.dialog-text').textContent,
            buttons: buttons.map((button) => button.textContent),
            focused: buttons.findIndex((button) => button === document.activeElement),
            icon: box.querySelector('.dialog-icon svg') !== null,
        };
    });
}

export async function waitForDialog(page, caption) {
    await page.waitForFunction((wanted) => {
        const box = document.querySelector('.dialog .dialog-caption');
        return box && box.textContent === wanted;
    }, caption);
}

export async function framesPresented(page) {
    return page.evaluate(() => VelkarinLayer.framesPresented);
}

// Waits until the program has presented count more frames.
export async function waitFrames(page, count) {
    const start = await framesPresented(page);
    await page.waitForFunction((target) => VelkarinLayer.framesPresented >= target, start + count);
}

// Holds a key for a few frames, as a person does: a key pressed and let go
// between two frames is never seen held.
export async function holdKey(page, key, frames = 3) {
    await page.keyboard.down(key);
    await waitFrames(page, frames);
    await page.keyboard.up(key);
    await waitFrames(page, 1);
}

// Runs action with key held; the scene is read while it is held.
export async function withKeyHeld(page, key, action) {
    await page.keyboard.down(key);
    await waitFrames(page, 3);
    try {
        return await action();
    } finally {
        await page.keyboard.up(key);
        await waitFrames(page, 2);
    }
}

// The canvas as the page shows it, 800 x 600 pixels, read from a screenshot
// (WebGL keeps no drawing once it is presented).
// The whole page as it shows.
export async function pagePixels(page) {
    return decodePng(await page.screenshot());
}

export async function canvasPixels(page) {
    const box = await page.locator('#screen').boundingBox();
    // In the page's own pixels, also on a device that has more than one a pixel.
    const png = await page.screenshot({ clip: box, scale: 'css' });
    return decodePng(png);
}

export function saveArtifact(name, image) {
    fs.mkdirSync(artifactsDir, { recursive: true });
    const file = path.join(artifactsDir, name);
    fs.writeFileSync(file, encodePpm(image));
    return file;
}

// PNG: 8-bit RGB or RGBA, not interlaced, as Chromium writes its screenshots.
export function decodePng(png) {
    let offset = 8;
    let width = 0;
    let height = 0;
    let channels = 0;
    const data = [];
    while (offset < png.length) {
        const length = png.readUInt32BE(offset);
        const type = png.toString('latin1', offset + 4, offset + 8);
        const body = png.subarray(offset + 8, offset + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            const colourType = body[9];
            if (body[8] !== 8 || body[12] !== 0 || (colourType !== 2 && colourType !== 6))
                throw new Error('unexpected PNG format');
            channels = colourType === 6 ? 4 : 3;
        } else if (type === 'IDAT') {
            data.push(body);
        }
        offset += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const rgb = Buffer.alloc(width * height * 3);
    let previous = Buffer.alloc(stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let x = 0; x < stride; ++x) {
            const left = x >= channels ? line[x - channels] : 0;
            const up = previous[x];
            const upLeft = x >= channels ? previous[x - channels] : 0;
            let predictor = 0;
            if (filter === 1) predictor = left;
            else if (filter === 2) predictor = up;
            else if (filter === 3) predictor = (left + up) >> 1;
            else if (filter === 4) {
                const estimate = left + up - upLeft;
                const toLeft = Math.abs(estimate - left);
                const toUp = Math.abs(estimate - up);
                const toUpLeft = Math.abs(estimate - upLeft);
                predictor = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
            }
            line[x] = (line[x] + predictor) & 0xff;
        }
        for (let x = 0; x < width; ++x)
            for (let channel = 0; channel < 3; ++channel)
                rgb[(y * width + x) * 3 + channel] = line[x * channels + channel];
        previous = line;
    }
    return { width, height, rgb };
}

export function encodePpm(image) {
    return Buffer.concat([Buffer.from(`P6\n${image.width} ${image.height}\n255\n`), image.rgb]);
}

export function decodePpm(file) {
    const bytes = fs.readFileSync(file);
    const header = bytes.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
    if (!header) throw new Error(`${file} is no binary PPM`);
    const width = Number(header[1]);
    const height = Number(header[2]);
    return { width, height, rgb: bytes.subarray(header[0].length, header[0].length + width * height * 3) };
}

export function pixelAt(image, x, y) {
    const index = (y * image.width + x) * 3;
    return [image.rgb[index], image.rgb[index + 1], image.rgb[index + 2]];
}

export function near(a, b, tolerance) {
    return a.every((value, channel) => Math.abs(value - b[channel]) <= tolerance);
}

// Pixels of the rectangle [x0, x1) x [y0, y1) farther than tolerance from colour.
export function countUnlike(image, x0, y0, x1, y1, colour, tolerance) {
    let count = 0;
    for (let y = y0; y < y1; ++y)
        for (let x = x0; x < x1; ++x)
            if (!near(pixelAt(image, x, y), colour, tolerance)) ++count;
    return count;
}

// Pixels of the rectangle whose every channel is at least floor.
export function countBright(image, x0, y0, x1, y1, floor) {
    let count = 0;
    for (let y = y0; y < y1; ++y)
        for (let x = x0; x < x1; ++x)
            if (pixelAt(image, x, y).every((value) => value >= floor)) ++count;
    return count;
}

export function meanOf(image, x0, y0, x1, y1) {
    const sum = [0, 0, 0];
    for (let y = y0; y < y1; ++y)
        for (let x = x0; x < x1; ++x) pixelAt(image, x, y).forEach((value, channel) => (sum[channel] += value));
    const count = (x1 - x0) * (y1 - y0);
    return sum.map((value) => value / count);
}

// The fog grey 0.5 comes out as 127 or 128 per channel; a pixel this far from
// it shows a cube. Light text: the scene under fog never gets this bright from the start view.
export const fogGrey = [128, 128, 128];
export const sceneTolerance = 8;
export const textFloor = 200;

// Across the picture below row top, the mean column of the pixels that show cubes.
export function fieldCentre(image, top) {
    let sum = 0;
    let count = 0;
    for (let y = top; y < image.height; y += 2)
        for (let x = 0; x < image.width; x += 2)
            if (!near(pixelAt(image, x, y), fogGrey, sceneTolerance)) {
                sum += x;
                ++count;
            }
    return sum / count;
}

// How far rows [top, bottom) stand out of the fog: the mean distance of their pixels from the fog grey.
export function contrast(image, top, bottom) {
    let sum = 0;
    for (let y = top; y < bottom; ++y)
        for (let x = 0; x < image.width; ++x)
            for (let channel = 0; channel < 3; ++channel)
                sum += Math.abs(image.rgb[(y * image.width + x) * 3 + channel] - fogGrey[channel]);
    return sum / (3 * image.width * (bottom - top));
}
