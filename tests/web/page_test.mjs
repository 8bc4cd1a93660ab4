// tests/web/page_test.mjs -- the page in headless Chromium: the boxes, the scene, the keys, the mouse, F1 and the end
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import {
    servePage, startBrowser, onNewPage, dialogOf, waitForDialog, waitFrames, holdKey, withKeyHeld,
    canvasPixels, pagePixels, countUnlike, countBright, meanOf, fieldCentre, contrast, screenWidth, screenHeight,
} from './support.mjs';

// The fog grey 0.5 comes out as 127 or 128 per channel.
const fogGrey = [128, 128, 128];
const fogTolerance = 3;
const black = [0, 0, 0];
// Light text: the scene under fog never gets this bright from the start view.
const textFloor = 200;
// A pixel counts as showing a cube when it is this far from the fog grey.
const sceneTolerance = 8;
// The overlay's text grid: rows 16 pixels high, cells 11 wide; the frame rate is in row 0.
const rowHeight = 16;
const cellWidth = 11;
const frameRateCells = 11;
// From the start view only fog lies above the nearest cubes and below the frame rate.
const skyTop = 20;
const skyBottom = 75;
const fieldTop = 80;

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

// Runs body on a new page; the page must raise no error of its own.
function onPage(name, body, query = '', viewport = undefined) {
    return onNewPage(browser, server.url, name, body, { query, viewport });
}

async function startWindowed(page) {
    await page.keyboard.press('n');
    await waitFrames(page, 3);
}

function sceneCoverage(image) {
    return countUnlike(image, 0, rowHeight, image.width, image.height, fogGrey, sceneTolerance);
}

// The whole field, and the band about the horizon where only the far rows of cubes are seen.
const fieldContrast = (image) => contrast(image, fieldTop, image.height);
const farContrast = (image) => contrast(image, 260, 340);

function skyIs(image, colour) {
    return countUnlike(image, 0, skyTop, image.width, skyBottom, colour, fogTolerance) === 0;
}

async function pageState(page) {
    return page.evaluate(() => ({
        fullscreen: document.fullscreenElement ? document.fullscreenElement.id : null,
        canvasShown: getComputedStyle(document.getElementById('screen')).visibility === 'visible',
        canvasSize: [document.getElementById('screen').width, document.getElementById('screen').height],
        ended: document.body.classList.contains('ended'),
        dialog: document.querySelector('.dialog') !== null,
    }));
}

test('the start question is a Yes/No box with the question icon, Yes focused', async () => {
    await onPage('question', async (page) => {
        const box = await dialogOf(page);
        assert.equal(box.caption, 'Start FullScreen?');
        assert.equal(box.text, 'Would You Like To Run In Fullscreen Mode?');
        assert.deepEqual(box.buttons, ['Yes', 'No']);
        assert.equal(box.focused, 0);
        assert.ok(box.icon, 'the question icon');
        // Escape does nothing in a Yes/No box; the focus moves as in a Windows box.
        await page.keyboard.press('Escape');
        await page.keyboard.press('Tab');
        assert.equal((await dialogOf(page)).focused, 1);
        await page.keyboard.press('Shift+Tab');
        assert.equal((await dialogOf(page)).focused, 0);
        await page.keyboard.press('ArrowRight');
        assert.equal((await dialogOf(page)).focused, 1);
        await page.keyboard.press('ArrowLeft');
        assert.equal((await dialogOf(page)).focused, 0);
        assert.equal((await pageState(page)).canvasShown, false, 'nothing behind the question yet');
    });
});

// How the question is answered, and the window that follows.
const answers = [
    { keys: ['n'], fullscreen: false },
    { keys: ['Shift+N'], fullscreen: false },
    { keys: ['y'], fullscreen: true },
    { keys: ['Enter'], fullscreen: true },
    { keys: ['Tab', 'Enter'], fullscreen: false },
    { keys: ['ArrowRight', 'Space'], fullscreen: false },
    { keys: ['Space'], fullscreen: true },
];

for (const answer of answers) {
    test(`the question answered with ${answer.keys.join(', ')} opens ${answer.fullscreen ? 'fullscreen' : 'a window'}`,
        async () => {
            await onPage(`answer ${answer.keys.join(' ')}`, async (page) => {
                for (const key of answer.keys) await page.keyboard.press(key);
                await waitFrames(page, 2);
                const state = await pageState(page);
                assert.equal(state.dialog, false);
                assert.equal(state.canvasShown, true);
                assert.deepEqual(state.canvasSize, [screenWidth, screenHeight]);
                assert.equal(state.fullscreen, answer.fullscreen ? 'stage' : null);
            });
        });
}

test('fullscreen scales the 800 x 600 picture to the screen, its aspect kept', async () => {
    // A wide screen: 1280 x 720 takes the picture at 960 x 720, with black bars of 160 at the sides.
    await onPage('fullscreen picture', async (page) => {
        await page.keyboard.press('y');
        await waitFrames(page, 3);
        const screen = await pagePixels(page);
        assert.deepEqual([screen.width, screen.height], [1280, 720]);
        const bar = 160;
        assert.equal(countUnlike(screen, 0, 0, bar - 2, 720, black, 0), 0, 'the left bar is black');
        assert.equal(countUnlike(screen, 1280 - bar + 2, 0, 1280, 720, black, 0), 0, 'the right bar is black');
        // The picture's own top-left corner: the frame rate, scaled by 720 / 600.
        assert.ok(countBright(screen, bar, 0, bar + 150, 19, textFloor) > 20, 'the frame rate at the picture\'s corner');
        assert.ok(countUnlike(screen, bar, 24, 1280 - bar, 90, fogGrey, fogTolerance) === 0, 'fog above the cubes');
    }, '', { width: 1280, height: 720 });
});

test('the scene: cubes in fog under a grey sky, the frame rate in the corner', async () => {
    await onPage('scene', async (page) => {
        await startWindowed(page);
        const image = await canvasPixels(page);
        assert.equal(image.width, screenWidth);
        assert.ok(skyIs(image, fogGrey), 'fog grey above the cubes');
        assert.ok(sceneCoverage(image) > 20000, `cubes cover ${sceneCoverage(image)} pixels`);
        assert.ok(countBright(image, 0, 0, cellWidth * frameRateCells, rowHeight, textFloor) > 20,
            'the frame rate in the top-left corner');
        assert.equal(countBright(image, 0, fieldTop, image.width, image.height, 250), 0, 'no text over the field');
    });
});

test('the help screen shows while H is held and goes when it is let go', async () => {
    await onPage('help', async (page) => {
        await startWindowed(page);
        const helpRegion = (image) => countBright(image, 0, 3 * rowHeight, image.width, 20 * rowHeight, textFloor);
        const before = helpRegion(await canvasPixels(page));
        const held = await withKeyHeld(page, 'h', async () => helpRegion(await canvasPixels(page)));
        const after = helpRegion(await canvasPixels(page));
        assert.equal(before, 0);
        assert.ok(held > 2000, `help text lights ${held} pixels`);
        assert.equal(after, 0);
    });
});

test('L, T and F switch lighting, texturing and fog off while held; 1, 2 and 3 choose the fog', async () => {
    await onPage('switches', async (page) => {
        await startWindowed(page);
        // The front faces of the two nearest cubes of the lower layer.
        const face = (image) => meanOf(image, 200, 380, 320, 500).reduce((sum, value) => sum + value) / 3;
        const base = await canvasPixels(page);
        const unlit = await withKeyHeld(page, 'l', () => canvasPixels(page));
        const untextured = await withKeyHeld(page, 't', () => canvasPixels(page));
        const clear = await withKeyHeld(page, 'f', () => canvasPixels(page));
        assert.ok(face(unlit) > face(base) + 10, `unlit faces ${face(unlit)} against ${face(base)}`);
        assert.ok(face(untextured) > face(base) + 10, `white faces ${face(untextured)} against ${face(base)}`);
        assert.ok(skyIs(clear, black), 'a black sky without fog');
        assert.ok(skyIs(await canvasPixels(page), fogGrey), 'the fog back once F is let go');

        // The equations at the distances of the field: linear fog (from 1 to 30) hides
        // less than the exponential one, exponential squared hides the far rows more.
        const exponential = await canvasPixels(page);
        await holdKey(page, '3');
        const linear = await canvasPixels(page);
        await holdKey(page, '2');
        const squared = await canvasPixels(page);
        await holdKey(page, '1');
        const again = await canvasPixels(page);
        const [near, far] = [fieldContrast, farContrast];
        assert.ok(near(linear) > near(exponential) * 1.5, `linear ${near(linear)} against ${near(exponential)}`);
        assert.ok(far(squared) < far(exponential) * 0.5, `squared ${far(squared)} against ${far(exponential)}`);
        assert.ok(far(again) > far(squared) * 2, `exponential again ${far(again)} against squared ${far(squared)}`);
    });
});

test('program keys do nothing of the browser\'s own while the page has the focus', async () => {
    await onPage('browser keys', async (page) => {
        await startWindowed(page);
        await page.evaluate(() => {
            window.keysSeen = [];
            window.addEventListener('keydown', (event) => window.keysSeen.push([event.code, event.defaultPrevented]));
        });
        const keys = ['PageDown', 'PageUp', 'ArrowDown', 'ArrowUp', 'Space', 'Tab', 'Backspace', 'Slash', 'KeyH', 'Digit1'];
        for (const key of keys) await page.keyboard.press(key === 'Space' ? ' ' : key.replace(/^Key|^Digit/, ''));
        const seen = await page.evaluate(() => window.keysSeen);
        assert.deepEqual(seen, keys.map((code) => [code, true]));
        // Nothing scrolled, no focus moved away from the picture.
        assert.deepEqual(await page.evaluate(() => [window.scrollY, document.activeElement.id]), [0, 'screen']);
    });
});

// Keys as another layout gives them: the key's physical place (code) and the text the layout puts on it.
async function layoutKey(page, code, key, down) {
    const client = await page.context().newCDPSession(page);
    await client.send('Input.dispatchKeyEvent', { type: down ? 'keyDown' : 'keyUp', code, key, text: down ? key : '' });
    await client.detach();
}

test('letters follow the keyboard layout; the digit row is 1, 2, 3 on every layout', async () => {
    await onPage('layout', async (page) => {
        await startWindowed(page);
        const helpRegion = (image) => countBright(image, 0, 3 * rowHeight, image.width, 20 * rowHeight, textFloor);
        // The key where a US keyboard has J, on a layout that puts H there.
        await layoutKey(page, 'KeyJ', 'h', true);
        await waitFrames(page, 3);
        const help = helpRegion(await canvasPixels(page));
        await layoutKey(page, 'KeyJ', 'h', false);
        await waitFrames(page, 2);
        assert.ok(help > 2000, `help by the layout's H: ${help} pixels`);
        // The Czech layout's digit row gives letters without Shift; it is still the fog key 2.
        const before = farContrast(await canvasPixels(page));
        await layoutKey(page, 'Digit2', '\u011b', true);
        await waitFrames(page, 3);
        await layoutKey(page, 'Digit2', '\u011b', false);
        await waitFrames(page, 2);
        const squared = farContrast(await canvasPixels(page));
        assert.ok(squared < before * 0.5, `exponential squared fog by the Czech 2: ${squared} against ${before}`);
    });
});

test('a hidden page is a minimised window: nothing is drawn until it is shown again', async () => {
    await onPage('hidden', async (page) => {
        await startWindowed(page);
        // The page as a browser hides it (another tab in front, a minimised window).
        const setHidden = (hidden) => page.evaluate((value) => {
            Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
            Object.defineProperty(document, 'visibilityState', { configurable: true,
                get: () => (value ? 'hidden' : 'visible') });
            document.dispatchEvent(new Event('visibilitychange'));
        }, hidden);
        await setHidden(true);
        // At most the frame under way is presented; then the program waits for the page to be shown.
        await page.waitForFunction(() => VelkarinLayer.visibilityWaiter !== null);
        const whileHidden = await page.evaluate(() => VelkarinLayer.framesPresented);
        await page.waitForTimeout(700);
        assert.equal(await page.evaluate(() => VelkarinLayer.framesPresented), whileHidden);
        await setHidden(false);
        await waitFrames(page, 3);
        assert.ok(sceneCoverage(await canvasPixels(page)) > 20000, 'the scene drawn again once shown');
    });
});

test('the mouse looks around only once the click has locked the pointer', async () => {
    await onPage('mouse', async (page) => {
        await startWindowed(page);
        const box = await page.locator('#screen').boundingBox();
        const centreX = box.x + box.width / 2;
        const centreY = box.y + box.height / 2;
        const leftCubes = (image) => countUnlike(image, 0, fieldTop, 200, image.height, fogGrey, sceneTolerance);
        const before = leftCubes(await canvasPixels(page));
        await page.mouse.move(centreX, centreY);
        await page.mouse.move(centreX + 150, centreY, { steps: 5 });
        await waitFrames(page, 3);
        const unlocked = leftCubes(await canvasPixels(page));
        assert.ok(Math.abs(unlocked - before) < before * 0.05, 'the camera holds still before the lock');

        // The click locks the pointer (and flies forward while held, as on Windows).
        await page.mouse.click(centreX, centreY);
        await page.waitForFunction(() => document.pointerLockElement === document.getElementById('screen'));
        await holdKey(page, 'r');
        const reset = fieldCentre(await canvasPixels(page), fieldTop);
        // One nudge to the right turns the view right: the field moves to the left.
        await page.mouse.move(centreX + 200, centreY, { steps: 4 });
        await waitFrames(page, 3);
        const turned = fieldCentre(await canvasPixels(page), fieldTop);
        assert.ok(turned < reset - 50, `the field's centre at x ${turned} after the turn against ${reset}`);
        assert.equal(await page.evaluate(() => document.querySelector('.dialog') === null), true);
    });
});

test('F1 switches to fullscreen and back, drawing the scene each time', async () => {
    await onPage('F1', async (page) => {
        await startWindowed(page);
        for (const fullscreen of ['stage', null]) {
            await holdKey(page, 'F1', 2);
            await page.waitForFunction((wanted) => (document.fullscreenElement?.id ?? null) === wanted, fullscreen);
            await waitFrames(page, 3);
            const state = await pageState(page);
            assert.equal(state.canvasShown, true);
            const image = await canvasPixels(page);
            assert.ok(sceneCoverage(image) > 20000, `scene after F1 (${fullscreen ?? 'windowed'})`);
        }
    });
});

test('Escape ends the program; the page says so and starts it again', async () => {
    await onPage('Escape', async (page) => {
        await startWindowed(page);
        await page.keyboard.down('Escape');
        await page.waitForSelector('#ended', { state: 'visible' });
        await page.keyboard.up('Escape');
        assert.match(await page.textContent('#ended'), /Velkarin has ended\./);
        assert.equal((await pageState(page)).canvasShown, false);
        await page.click('#start-again');
        await waitForDialog(page, 'Start FullScreen?');
    });
});

test('a page that may not take the screen: the mode fails, and the program offers a window', async () => {
    await onPage('refused fullscreen', async (page) => {
        await page.keyboard.press('y');
        await waitForDialog(page, 'Chyba pri inicializacii grafickeho rezimu');
        const explanation = await dialogOf(page);
        assert.equal(explanation.text, 'The display driver failed the specified graphics mode.');
        assert.deepEqual(explanation.buttons, ['OK']);
        // Escape answers an OK box.
        await page.keyboard.press('Escape');
        await waitForDialog(page, 'Chyba');
        const question = await dialogOf(page);
        assert.equal(question.text, 'Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?');
        await page.keyboard.press('y');
        await waitFrames(page, 3);
        const state = await pageState(page);
        assert.equal(state.fullscreen, null);
        assert.ok(sceneCoverage(await canvasPixels(page)) > 20000);
        // The browser's own note on the refusal is expected here.
        page.velkarinErrors = page.velkarinErrors.filter((text) => !/fullscreen is not allowed/.test(text));
    }, '?nofullscreen');
});

test('a lost WebGL context is reported in a box, and the program ends', async () => {
    await onPage('lost context', async (page) => {
        await startWindowed(page);
        await page.evaluate(() => {
            const canvas = document.getElementById('screen');
            const gl = canvas.getContext('webgl');
            gl.getExtension('WEBGL_lose_context').loseContext();
        });
        await waitForDialog(page, 'ERROR');
        assert.match((await dialogOf(page)).text, /WebGL context/);
        await page.keyboard.press('Enter');
        await page.waitForSelector('#ended', { state: 'visible' });
        // WebGL says it lost the context; that is the browser's report, not a fault of the page.
        page.velkarinErrors = page.velkarinErrors.filter((text) => !/CONTEXT_LOST_WEBGL/.test(text));
    });
});
