// tests/web/opening_test.mjs -- the page as people open it: from its file, with a file missing, without WebGL,
// from scripts/serve_page.py (compressed, the page's files only) and again offline through its service worker
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {
    pageDir, servePage, startBrowser, onNewPage, dialogOf, waitForDialog, waitFrames, canvasPixels, countUnlike,
    countBright, fogGrey, sceneTolerance, textFloor,
} from './support.mjs';

const serverScript = path.resolve(import.meta.dirname, '../../scripts/serve_page.py');

let browser;

before(async () => {
    browser = await startBrowser();
});

after(async () => {
    await browser?.close();
});

// The scene is drawn: cubes over much of the picture, the frame rate in its corner.
async function assertSceneDrawn(page) {
    const image = await canvasPixels(page);
    const covered = countUnlike(image, 0, 16, image.width, image.height, fogGrey, sceneTolerance);
    assert.ok(covered > 20000, `cubes cover ${covered} pixels`);
    assert.ok(countBright(image, 0, 0, 121, 16, textFloor) > 20, 'the frame rate in the top-left corner');
}

async function startWindowed(page) {
    await page.keyboard.press('n');
    await waitFrames(page, 3);
    await assertSceneDrawn(page);
}

// The page's status line, once it says why the page cannot start.
async function failureOf(page) {
    return page.locator('#status.failed').textContent();
}

test('opened from its file the page runs, fetching nothing', async () => {
    const url = 'file://' + path.join(pageDir, 'velkarin.html');
    await onNewPage(browser, url, 'from the file', async (page) => {
        await startWindowed(page);
        assert.equal(await page.evaluate(() => performance.getEntriesByType('resource')
            .filter((entry) => !/velkarin-standalone\.js$/.test(entry.name)).length), 0);
    });
});

test('a page file without its program, opened from a folder, says how to open it', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'velkarin-page-'));
    try {
        fs.copyFileSync(path.join(pageDir, 'velkarin.html'), path.join(folder, 'velkarin.html'));
        await onNewPage(browser, 'file://' + path.join(folder, 'velkarin.html'), 'alone', async (page) => {
            const text = await failureOf(page);
            assert.match(text, /could not load velkarin-standalone\.js/);
            assert.match(text, /scripts\/web\.sh/);
            // The browser's own report of the file it could not read.
            page.velkarinErrors = page.velkarinErrors.filter((error) => !/ERR_FILE_NOT_FOUND/.test(error));
        }, { waitFor: '#status.failed' });
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
});

for (const file of ['velkarin.js', 'velkarin.wasm', 'velkarin.data']) {
    test(`served without ${file}, the page says which file is missing`, async () => {
        const server = await servePage({ withhold: file });
        try {
            await onNewPage(browser, server.url, `without ${file}`, async (page) => {
                const text = await failureOf(page);
                assert.match(text, new RegExp(`Velkarin cannot start: the browser could not load ${file.replace('.', '\\.')},`));
                assert.equal(await page.locator('.dialog').count(), 0);
                // What the browser and Emscripten write in the console on the way.
                page.velkarinErrors = [];
            }, { waitFor: '#status.failed' });
        } finally {
            await server.close();
        }
    });
}

test('without WebGL the program\'s box comes first, then the page says WebGL is missing', async () => {
    const server = await servePage();
    const withoutWebGl = await startBrowser(['--disable-webgl']);
    try {
        await onNewPage(withoutWebGl, server.url, 'no WebGL', async (page) => {
            await page.keyboard.press('n');
            await waitForDialog(page, 'ERROR');
            assert.equal((await dialogOf(page)).text, 'Nejde vytvorit GL Rendering Context.');
            assert.equal(await page.textContent('#ended-reason'), '');
            await page.keyboard.press('Enter');
            await page.waitForSelector('#ended', { state: 'visible' });
            assert.match(await page.textContent('#ended-reason'), /This browser gives the page no WebGL/);
        });
    } finally {
        await withoutWebGl.close();
        await server.close();
    }
});

// scripts/serve_page.py on the page's folder (which is a build folder besides), at a free port.
async function startPageServer() {
    const child = spawn('python3', [serverScript, pageDir], { stdio: ['ignore', 'pipe', 'inherit'] });
    const url = await new Promise((resolve, reject) => {
        let text = '';
        child.stdout.on('data', (chunk) => {
            text += chunk;
            const address = /http:\/\/127\.0\.0\.1:\d+\/velkarin\.html/.exec(text);
            if (address) resolve(address[0]);
        });
        child.on('exit', (code) => reject(new Error(`serve_page.py ended with ${code}`)));
    });
    const ended = new Promise((resolve) => child.on('exit', resolve));
    return { url, origin: new URL(url).origin, close: () => (child.kill(), ended) };
}

// One request, its body as sent (Node's fetch would take a compressed body apart itself).
function get(url, encoding = '') {
    return new Promise((resolve, reject) => {
        const request = http.get(url, { headers: encoding ? { 'Accept-Encoding': encoding } : {} }, (response) => {
            const chunks = [];
            response.on('data', (chunk) => chunks.push(chunk));
            response.on('end', () =>
                resolve({ status: response.statusCode, headers: response.headers, bytes: Buffer.concat(chunks) }));
        });
        request.on('error', reject);
    });
}

test('scripts/serve_page.py sends the page\'s files only, gzip where the browser accepts it', async () => {
    const server = await startPageServer();
    try {
        const root = await get(server.origin + '/');
        assert.equal(root.status, 302);
        assert.equal(root.headers.location, '/velkarin.html');
        for (const other of ['CMakeCache.txt', 'Makefile', 'web_test', '../CMakeCache.txt'])
            assert.equal((await get(`${server.origin}/${other}`)).status, 404, other);

        for (const file of ['velkarin.html', 'velkarin.js', 'velkarin.wasm', 'velkarin.data']) {
            const original = fs.readFileSync(path.join(pageDir, file));
            const cases = [['gzip, deflate, br', 'gzip'], ['gzip;q=0', null], ['', null]];
            for (const [accepted, sent] of cases) {
                const answer = await get(`${server.origin}/${file}`, accepted);
                assert.equal(answer.status, 200, file);
                assert.equal(answer.headers['content-encoding'] ?? null, sent, `${file} for "${accepted}"`);
                const body = sent ? zlib.gunzipSync(answer.bytes) : answer.bytes;
                assert.ok(body.equals(original), `${file} as sent for "${accepted}"`);
                if (sent && file !== 'velkarin.html')
                    assert.ok(answer.bytes.length < original.length * 0.6, `${file}: ${answer.bytes.length} of ${original.length}`);
            }
        }
        assert.equal((await get(`${server.origin}/velkarin.wasm`, '')).headers['content-type'], 'application/wasm');

        await onNewPage(browser, server.url, 'served', startWindowed);
    } finally {
        await server.close();
    }
});

test('once opened, the page can be installed and starts again with its server gone', async () => {
    const server = await startPageServer();
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    let closed = false;
    try {
        const first = await context.newPage();
        await first.goto(server.url);
        await first.waitForSelector('.dialog');
        await first.evaluate(() => navigator.serviceWorker.ready);
        const client = await context.newCDPSession(first);
        const manifest = await client.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, []);
        assert.equal(JSON.parse(manifest.data).name, 'Velkarin');
        const installable = await client.send('Page.getInstallabilityErrors');
        // Playwright's contexts are private windows, where nothing is installed; nothing else may stand in the way.
        const errors = installable.installabilityErrors.map((error) => error.errorId);
        assert.deepEqual(errors.filter((id) => id !== 'in-incognito'), []);
        await client.detach();

        await server.close();
        closed = true;
        await first.close();
        const again = await context.newPage();
        const pageErrors = [];
        again.on('pageerror', (error) => pageErrors.push(error.message));
        await again.goto(server.url);
        await again.waitForSelector('.dialog');
        await startWindowed(again);
        assert.deepEqual(pageErrors, []);
    } finally {
        await context.close();
        if (!closed) await server.close();
    }
});
