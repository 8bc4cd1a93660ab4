// bench/web_frame_rate.mjs -- the page's frame rate beside a minimal hand-written WebGL page's, taking turns in one browser
//
// Usage: node bench/web_frame_rate.mjs [--rounds N] [--seconds S] [--paced] [--before DIR],
// with the environment the web tests get (VELKARIN_PAGE_DIR, VELKARIN_WEB_MODULES,
// VELKARIN_CHROMIUM); `cmake --build build --target web_benchmark` sets it. The pages draw the
// same frame (bench/minimal_webgl.html is the reference); --before adds the page built in DIR
// (another build, for example the one before a change). First each page's WebGL calls per
// frame are counted, in a context of its own with every WebGLRenderingContext method wrapped;
// then, with nothing wrapped, each round opens the pages one after the other (the order
// turning from round to round) and counts the frames each presents in its measured period.
// By default the browser's frame-rate limit is off, so each draws as fast as SwiftShader
// allows; --paced keeps the browser's own pacing. Prints every run, the medians and the
// ratios to the minimal page; judges nothing.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { startBrowser, pageDir } from '../tests/web/support.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

function option(name, fallback) {
    const at = process.argv.indexOf(name);
    return at >= 0 ? process.argv[at + 1] : fallback;
}
const rounds = Number(option('--rounds', 5));
const measuredSeconds = Number(option('--seconds', 3));
const paced = process.argv.includes('--paced');
const beforeDir = option('--before', null);
// Before a period is measured, a page draws this many frames (the first compile
// shaders and upload) and then runs on for a while: the browser finishes
// compiling the page's code on threads of its own meanwhile.
const warmupFrames = 30;
const warmupSeconds = 1;
// Frames over which the calls are counted.
const countedFrames = 100;

// The files the pages are made of, by their address on the server: the
// page at /velkarin/, the other build's at /before/, the minimal one at /minimal/.
const files = {
    '/minimal/minimal.html': path.join(sourceDir, 'bench', 'minimal_webgl.html'),
    '/minimal/font.bmp': path.join(sourceDir, 'data', 'font.bmp'),
    '/minimal/textura.bmp': path.join(sourceDir, 'data', 'textura.bmp'),
};
for (const [folder, dir] of [['velkarin', pageDir], ['before', beforeDir]])
    if (dir) for (const name of ['velkarin.html', 'velkarin.js', 'velkarin.wasm', 'velkarin.data'])
        files[`/${folder}/${name}`] = path.join(dir, name);
const contentTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };

async function servePages() {
    const server = http.createServer((request, response) => {
        const name = new URL(request.url, 'http://127.0.0.1').pathname;
        if (!files[name]) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, { 'Content-Type': contentTypes[path.extname(name)] ?? 'application/octet-stream' });
        response.end(fs.readFileSync(files[name]));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${server.address().port}/`;
    return { base, close: () => new Promise((resolve) => server.close(resolve)) };
}

// Counts every call of a WebGL context's methods, whoever makes it.
function countWebGlCalls() {
    window.velkarinWebGlCalls = 0;
    const prototype = WebGLRenderingContext.prototype;
    for (const name of Object.getOwnPropertyNames(prototype)) {
        const descriptor = Object.getOwnPropertyDescriptor(prototype, name);
        if (typeof descriptor.value !== 'function' || name === 'constructor') continue;
        const method = descriptor.value;
        prototype[name] = function (...rest) {
            window.velkarinWebGlCalls += 1;
            return method.apply(this, rest);
        };
    }
}

// The pages, and how each is brought past its start to its first frames.
async function answerNo(page) {
    await page.waitForSelector('.dialog');
    await page.keyboard.press('n');
}
const pages = {
    velkarin: { address: 'velkarin/velkarin.html', start: answerNo },
    minimal: { address: 'minimal/minimal.html', async start() {} },
};
if (beforeDir) pages.before = { address: 'before/velkarin.html', start: answerNo };
const kinds = Object.keys(pages);

// The frames a page has presented: the layer counts the program's, the minimal page its own.
function presented() {
    return window.VelkarinLayer ? window.VelkarinLayer.framesPresented : window.framesPresented ?? 0;
}

async function waitForFrame(page, target) {
    await page.waitForFunction(new Function('target', `return (${presented})() >= target;`), target);
}

async function openAtFrame(browser, kind, counting) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    if (counting) await context.addInitScript(countWebGlCalls);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(server.base + pages[kind].address);
    await pages[kind].start(page);
    await waitForFrame(page, warmupFrames);
    await page.waitForTimeout(warmupSeconds * 1000);
    return { page, errors };
}

async function closeChecked(kind, page, errors) {
    await page.context().close();
    if (errors.length) throw new Error(`${kind}: ${errors.join('; ')}`);
}

async function callsPerFrame(browser, kind) {
    const { page, errors } = await openAtFrame(browser, kind, true);
    const reading = () => page.evaluate(`[(${presented})(), window.velkarinWebGlCalls]`);
    const [framesBefore, callsBefore] = await reading();
    await waitForFrame(page, framesBefore + countedFrames);
    const [framesAfter, callsAfter] = await reading();
    await closeChecked(kind, page, errors);
    return (callsAfter - callsBefore) / (framesAfter - framesBefore);
}

// The processor time of the browser's processes below this one, in seconds by
// process id, with each one's kind: the page's renderer, the GPU process (where
// SwiftShader draws), or the rest (the browser's own process, its helpers).
const clockTicks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
function processKind(pid) {
    try {
        const type = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1'));
        return type && (type[1] === 'renderer' || type[1] === 'gpu-process') ? type[1] : 'other';
    } catch {
        return 'other';
    }
}

function browserProcessorTimes() {
    const parents = new Map();
    const times = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        let stat;
        try {
            stat = fs.readFileSync(`/proc/${entry}/stat`, 'latin1');
        } catch {
            continue;  // ended meanwhile
        }
        // After the name in parentheses: state, parent, ... user time (12th), system time (13th).
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        parents.set(Number(entry), Number(fields[1]));
        times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / clockTicks);
    }
    const ours = new Map();
    for (const [pid, time] of times) {
        let ancestor = parents.get(pid);
        while (ancestor !== undefined && ancestor !== process.pid && ancestor > 1) ancestor = parents.get(ancestor);
        if (ancestor === process.pid) ours.set(pid, { time, kind: processKind(pid) });
    }
    return ours;
}

// What the processes alive at both readings spent between them, by kind.
function processorTimeBetween(before, after) {
    const spent = { renderer: 0, 'gpu-process': 0, other: 0 };
    for (const [pid, { time, kind }] of after) if (before.has(pid)) spent[kind] += time - before.get(pid).time;
    return spent;
}

// Frames per second by the page's own clock over the measured period, and the
// processor time a frame of the page's renderer and of the GPU process. Only
// the page measured is open, and the renderers of closed pages have ended.
async function frameRate(browser, kind) {
    const { page, errors } = await openAtFrame(browser, kind, false);
    const reading = () => page.evaluate(`[(${presented})(), performance.now()]`);
    const [framesBefore, before] = await reading();
    const timesBefore = browserProcessorTimes();
    await page.waitForTimeout(measuredSeconds * 1000);
    const [framesAfter, after] = await reading();
    const spent = processorTimeBetween(timesBefore, browserProcessorTimes());
    await closeChecked(kind, page, errors);
    const frames = framesAfter - framesBefore;
    return {
        rate: frames / ((after - before) / 1000),
        renderer: (spent.renderer / frames) * 1000,
        gpu: (spent['gpu-process'] / frames) * 1000,
    };
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const server = await servePages();
// Without the limit the browser draws an animation frame as soon as the last is done.
const browser = await startBrowser(paced ? [] : ['--disable-frame-rate-limit', '--disable-gpu-vsync']);
try {
    console.log(`The page against a minimal WebGL page of the same frame (headless Chromium, SwiftShader, ` +
        `${paced ? "the browser's frame pacing" : 'no frame-rate limit'}, ${rounds} rounds of ${measuredSeconds} s):`);
    const calls = [];
    for (const kind of kinds) calls.push(`${kind} ${(await callsPerFrame(browser, kind)).toFixed(1)}`);
    console.log(`WebGL calls per frame: ${calls.join(', ')}`);
    // By page: the rounds' frame rates and their ratios to the minimal page's in
    // the same round, and the processor times a frame.
    const figures = Object.fromEntries(kinds.map((kind) => [kind, { rate: [], ratio: [], renderer: [], gpu: [] }]));
    const others = kinds.filter((kind) => kind !== 'minimal');
    for (let round = 1; round <= rounds; ++round) {
        // Each page goes first in turn.
        const order = kinds.map((_, index) => kinds[(index + round - 1) % kinds.length]);
        const measured = {};
        for (const kind of order) measured[kind] = await frameRate(browser, kind);
        for (const kind of kinds) {
            figures[kind].rate.push(measured[kind].rate);
            figures[kind].ratio.push(measured[kind].rate / measured.minimal.rate);
            figures[kind].renderer.push(measured[kind].renderer);
            figures[kind].gpu.push(measured[kind].gpu);
        }
        console.log(`round ${round} (${order[0]} first): ` +
            kinds.map((kind) => `${kind} ${measured[kind].rate.toFixed(1)}`).join(', ') + ' frames/s; ' +
            others.map((kind) => `${kind} / minimal ${(measured[kind].rate / measured.minimal.rate).toFixed(3)}`)
                .join(', '));
    }
    console.log(`median of ${rounds} (processor time a frame: the page's renderer, the GPU process):`);
    for (const kind of kinds)
        console.log(`  ${kind.padEnd(8)} ${median(figures[kind].rate).toFixed(1).padStart(7)} frames/s, ` +
            `${median(figures[kind].renderer).toFixed(2)} ms renderer, ${median(figures[kind].gpu).toFixed(2)} ms GPU`);
    for (const kind of others)
        console.log(`  ${kind} / minimal: ${(median(figures[kind].rate) / median(figures.minimal.rate)).toFixed(3)} ` +
            `of the medians, ${median(figures[kind].ratio).toFixed(3)} the median of the rounds' ratios`);
} finally {
    await browser.close();
    await server.close();
}
