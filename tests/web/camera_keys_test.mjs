// tests/web/camera_keys_test.mjs -- the page's camera keys by what they do to the picture: turn, tilt, fly, reset
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import {
    servePage, startBrowser, openPage, closePage, waitFrames, holdKey, canvasPixels, saveArtifact, pixelAt,
} from './support.mjs';

// The frame-rate text's row is left out of every measure.
const overlayRows = 16;
// Frames a turning key is held: at 1 degree a frame the view turns about as
// many degrees, some 12 pixels a degree at the middle of an 800 x 600 view of
// 45 degrees, well inside the reach of the shift's search (a quarter of the view).
const turnFrames = 6;
// The least shift that counts as the turn, in pixels: the key may be seen in a
// frame less than it was held.
const leastTurnShift = 30;
// The most a view at rest may seem to move between two pictures: the cubes
// spin on between them, which moves the fit a few pixels.
const restShift = leastTurnShift / 3;
// Frames a flying key is held. Flying is per second (25 units): at any frame
// rate this moves the camera well inside the field's first rows or out of them.
const flightFrames = 5;

let server;
let browser;
let page;

before(async () => {
    server = await servePage();
    browser = await startBrowser();
    page = await openPage(browser, server.url);
    await page.keyboard.press('n');
    await waitFrames(page, 3);
});

after(async () => {
    if (page) {
        assert.deepEqual(page.velkarinErrors, []);
        await closePage(page);
    }
    await browser?.close();
    await server?.close();
});

// The picture once the camera is at rest: the latest key-up has been read and drawn.
async function stillPicture() {
    await waitFrames(page, 2);
    return canvasPixels(page);
}

async function resetCamera() {
    await holdKey(page, 'r');
    return stillPicture();
}

// Brightness summed along the columns (across) or the rows (down) below the
// overlay row, blurred over a few pixels so that the fit rests on the cubes,
// not on the texture's grain.
function profile(image, across) {
    const length = across ? image.width : image.height - overlayRows;
    const sums = new Array(length).fill(0);
    for (let y = overlayRows; y < image.height; ++y)
        for (let x = 0; x < image.width; ++x)
            sums[across ? x : y - overlayRows] += pixelAt(image, x, y).reduce((a, b) => a + b, 0);
    const radius = 4;
    return sums.map((_, i) => {
        const from = Math.max(0, i - radius);
        const to = Math.min(length - 1, i + radius);
        let sum = 0;
        for (let j = from; j <= to; ++j) sum += sums[j];
        return sum / (to - from + 1);
    });
}

// The offset d, within a quarter of the length, that brings b[i + d] nearest a[i] on average.
function bestOffset(a, b) {
    const reach = a.length >> 2;
    let best = 0;
    let bestError = Infinity;
    for (let d = -reach; d <= reach; ++d) {
        let error = 0;
        let count = 0;
        for (let i = Math.max(0, -d); i < Math.min(a.length, a.length - d); ++i) {
            error += Math.abs(a[i] - b[i + d]);
            ++count;
        }
        if (error / count < bestError) {
            bestError = error / count;
            best = d;
        }
    }
    return best;
}

// How far the picture moved from a to b, in pixels: right and down are positive.
function viewShift(a, b) {
    return { dx: bestOffset(profile(a, true), profile(b, true)), dy: bestOffset(profile(a, false), profile(b, false)) };
}

// How far the field stands out of the fog grey: nearer cubes are less fogged.
function contrast(image) {
    let sum = 0;
    for (let y = overlayRows; y < image.height; ++y)
        for (let x = 0; x < image.width; ++x) sum += pixelAt(image, x, y).reduce((a, b) => a + Math.abs(b - 128), 0);
    return sum / (3 * image.width * (image.height - overlayRows));
}

function keep(name, image) {
    saveArtifact(`camera-keys-${name}.ppm`, image);
}

// Turning left moves the field to the right; looking up moves it down.
const turns = [
    { key: 'ArrowLeft', what: 'turns left', axis: 'dx', sign: 1 },
    { key: 'ArrowRight', what: 'turns right', axis: 'dx', sign: -1 },
    { key: 'PageUp', what: 'looks up', axis: 'dy', sign: 1 },
    { key: 'PageDown', what: 'looks down', axis: 'dy', sign: -1 },
];

for (const turn of turns) {
    test(`${turn.key} ${turn.what}: the field moves ${turn.axis === 'dx' ? 'across' : 'up or down'} the other way`,
        async () => {
            const start = await resetCamera();
            await holdKey(page, turn.key, turnFrames);
            const turned = await stillPicture();
            const shift = viewShift(start, turned);
            const other = turn.axis === 'dx' ? 'dy' : 'dx';
            const message = `${turn.key} moved the picture by ${JSON.stringify(shift)}`;
            if (shift[turn.axis] * turn.sign < leastTurnShift || Math.abs(shift[other]) > restShift) {
                keep(`${turn.key}-start`, start);
                keep(`${turn.key}-turned`, turned);
            }
            assert.ok(shift[turn.axis] * turn.sign >= leastTurnShift, message);
            assert.ok(Math.abs(shift[other]) <= restShift, message);
        });
}

test('the Up arrow flies into the field and the Down arrow back out of it', async () => {
    const start = await resetCamera();
    await holdKey(page, 'ArrowUp', flightFrames);
    const forward = await stillPicture();
    await resetCamera();
    await holdKey(page, 'ArrowDown', flightFrames);
    const back = await stillPicture();
    const [atStart, nearer, farther] = [contrast(start), contrast(forward), contrast(back)];
    const message = `the field's contrast: ${atStart.toFixed(2)} at the start, ${nearer.toFixed(2)} after Up, ` +
        `${farther.toFixed(2)} after Down`;
    if (!(nearer > atStart * 1.1 && farther < atStart * 0.9)) {
        keep('start', start);
        keep('up', forward);
        keep('down', back);
    }
    assert.ok(nearer > atStart * 1.1, message);
    assert.ok(farther < atStart * 0.9, message);
});

test('R brings the camera back to the start after turning, tilting and flying', async () => {
    const start = await resetCamera();
    for (const key of ['ArrowLeft', 'PageDown', 'ArrowUp']) await holdKey(page, key, turnFrames);
    const moved = await stillPicture();
    const reset = await resetCamera();
    const away = viewShift(start, moved);
    const back = viewShift(start, reset);
    const [atStart, whenMoved, afterReset] = [contrast(start), contrast(moved), contrast(reset)];
    const message = `moved by ${JSON.stringify(away)}, back by ${JSON.stringify(back)}; contrast ` +
        `${atStart.toFixed(2)} at the start, ${whenMoved.toFixed(2)} moved, ${afterReset.toFixed(2)} after R`;
    // Moved away: after the flight into a tilted view the sideways shift is not
    // always measurable (one loaded run read -1, -88), and each key's own effect
    // is the tests' above.
    assert.ok(Math.max(Math.abs(away.dx), Math.abs(away.dy)) >= leastTurnShift, message);
    // The cubes have spun on meanwhile, which changes their shading a little;
    // the camera's place and view are the start's again.
    assert.ok(Math.abs(back.dx) <= restShift && Math.abs(back.dy) <= restShift, message);
    assert.ok(Math.abs(afterReset - atStart) < Math.abs(whenMoved - atStart) / 3, message);
});
