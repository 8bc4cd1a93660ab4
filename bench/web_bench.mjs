// bench/web_bench.mjs -- the page's size and start-up in headless Chromium: bytes, load to question, N to first frame
//
// Usage: node bench/web_bench.mjs [runs, default 5], with the environment the web tests get
// (VELKARIN_PAGE_DIR, VELKARIN_WEB_MODULES, VELKARIN_CHROMIUM); `cmake --build build --target
// web_benchmark` sets it. Prints each run and the medians.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { servePage, startBrowser, openPage, closePage, pageDir } from '../tests/web/support.mjs';

const runs = Number(process.argv[2] ?? 5);
// How long the frame rate is counted in each run.
const rateSeconds = 3;

// Marks in the page's own clock (milliseconds from the start of the navigation):
// the question's box appearing, the N that answers it, the first frame presented.
function markStartUp() {
    window.velkarinMarks = {};
    new MutationObserver(() => {
        if (!window.velkarinMarks.question && document.querySelector('.dialog'))
            window.velkarinMarks.question = performance.now();
    }).observe(document, { childList: true, subtree: true });
    window.addEventListener('keydown', (event) => {
        if (event.code === 'KeyN' && !window.velkarinMarks.answer) window.velkarinMarks.answer = performance.now();
    }, true);
    const watch = () => {
        if (window.VelkarinLayer && VelkarinLayer.framesPresented >= 1) {
            window.velkarinMarks.firstFrame = performance.now();
            return;
        }
        requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

console.log('Page bytes (as served, and gzip-compressed as a server may send them):');
let total = 0;
let totalCompressed = 0;
for (const name of ['velkarin.html', 'velkarin.js', 'velkarin.wasm', 'velkarin.data']) {
    const body = fs.readFileSync(path.join(pageDir, name));
    const compressed = zlib.gzipSync(body, { level: 9 }).length;
    total += body.length;
    totalCompressed += compressed;
    console.log(`  ${name.padEnd(14)} ${String(body.length).padStart(8)} B  ${String(compressed).padStart(8)} B gzip`);
}
console.log(`  ${'all'.padEnd(14)} ${String(total).padStart(8)} B  ${String(totalCompressed).padStart(8)} B gzip`);

const server = await servePage();
const browser = await startBrowser();
const results = { question: [], firstFrame: [], rate: [] };
try {
    for (let run = 1; run <= runs; ++run) {
        const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
        await context.addInitScript(markStartUp);
        const page = await context.newPage();
        await page.goto(server.url);
        await page.waitForSelector('.dialog');
        await page.keyboard.press('n');
        await page.waitForFunction(() => window.velkarinMarks.firstFrame !== undefined);
        const marks = await page.evaluate(() => window.velkarinMarks);
        const framesBefore = await page.evaluate(() => VelkarinLayer.framesPresented);
        await page.waitForTimeout(rateSeconds * 1000);
        const frames = (await page.evaluate(() => VelkarinLayer.framesPresented)) - framesBefore;
        const question = marks.question;
        const firstFrame = marks.firstFrame - marks.answer;
        const rate = frames / rateSeconds;
        results.question.push(question);
        results.firstFrame.push(firstFrame);
        results.rate.push(rate);
        console.log(`run ${run}: load to question ${question.toFixed(0)} ms, N to first frame ` +
            `${firstFrame.toFixed(0)} ms, ${rate.toFixed(1)} frames/s`);
        await closePage(page);
    }
} finally {
    await browser.close();
    await server.close();
}
console.log(`median of ${runs}: load to question ${median(results.question).toFixed(0)} ms, N to first frame ` +
    `${median(results.firstFrame).toFixed(0)} ms, ${median(results.rate).toFixed(1)} frames/s ` +
    '(headless Chromium, SwiftShader; the page draws at most once per animation frame)');
