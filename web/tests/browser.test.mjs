// The browser build end to end: `make run-web`'s server, the page in the
// chromium on PATH driven by playwright-core, and the native run's screen
// CRCs (cloudplane_screen_crcs, zlib's CRC-32) as the reference.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

import { kChromiumFlags, kRepo, OnPath, StartServer, StopServer } from './harness.mjs';

const kArtefacts = process.env.CLOUDPLANE_WEB_ARTEFACTS ?? path.join(kRepo, 'build/web-tests');
const kReferenceTool = process.env.CLOUDPLANE_SCREEN_CRCS ?? path.join(kRepo, 'build/release/cloudplane_screen_crcs');
const kDesktop = { viewport: { width: 1600, height: 1300 } };
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

let server;
let address;
let browser;
let reference;

async function OpenPage(options = kDesktop, query = '') {
  const page = await browser.newPage(options);
  const errors = [];
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address + query);
  return { page, errors };
}

function State(page) {
  return page.evaluate(() => ({ ...window.cloudplane }));
}

async function WaitForFrames(page, frames) {
  await page.waitForFunction((n) => window.cloudplane.framesShown >= n, frames, { timeout: 15000 });
}

function Rect(page, selector) {
  return page.evaluate((s) => {
    const { left, top, width, height } = document.querySelector(s).getBoundingClientRect();
    return { left, top, width, height };
  }, selector);
}

before(async () => {
  reference = JSON.parse(execFileSync(kReferenceTool, { maxBuffer: 1 << 24 }).toString());
  ({ child: server, address } = await StartServer());
  browser = await chromium.launch({ executablePath: OnPath('chromium'), args: kChromiumFlags });
});

after(async () => {
  await browser?.close();
  StopServer(server);
});

test('the page names itself, says how to end the flight and offers fullscreen', async () => {
  const { page, errors } = await OpenPage();
  assert.equal(await page.title(), 'cloudplane');
  assert.equal(await page.textContent('h1'), 'cloudplane');
  assert.match(await page.textContent('#about'), /cloud ceiling/);
  assert.equal(await page.textContent('#how'), 'Any key, a click or a tap ends the flight.');
  await WaitForFrames(page, 3);

  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen', 'keys go to the picture again');
  const { framesShown } = await State(page);
  await WaitForFrames(page, framesShown + 10);
  assert.equal((await State(page)).exitCode, null, 'the button does not end the flight');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the text screen lies over the picture: no line above it in either mode', async () => {
  const page = await browser.newPage(kDesktop);
  // Every state the line passes through, from before the page's own script,
  // with where the picture and the line sit in the picture's box.
  await page.addInitScript(() => {
    window.consoleStates = [];
    new MutationObserver(() => {
      const line = document.getElementById('console');
      const canvas = document.getElementById('screen');
      const box = document.getElementById('screen-box');
      if (!line || !canvas || !box) return;
      const seen = {
        text: line.textContent,
        shown: !line.classList.contains('hidden'),
        pictureTop: canvas.getBoundingClientRect().top - box.getBoundingClientRect().top,
        lineTop: line.getBoundingClientRect().top - canvas.getBoundingClientRect().top,
      };
      const last = window.consoleStates.at(-1);
      if (!last || last.text !== seen.text || last.shown !== seen.shown) window.consoleStates.push(seen);
    }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  await page.goto(address);
  await WaitForFrames(page, 3);
  const states = await page.evaluate(() => window.consoleStates.filter((state) => state.text !== ''));
  assert.deepEqual(states, [
    { text: 'Generating map...', shown: true, pictureTop: 0, lineTop: 0 },
    { text: 'Generating map...', shown: false, pictureTop: 0, lineTop: 0 },
  ]);
  await page.close();
});

test('the picture is the plane through the palette, sharp, 4:3 and letterboxed in black', async () => {
  const { page, errors } = await OpenPage();
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen', 'focus starts on the canvas');
  await WaitForFrames(page, 10);

  const box = await Rect(page, '#screen');
  const stage = await Rect(page, '#stage');
  const backing = await page.evaluate(() => [document.getElementById('screen').width,
    document.getElementById('screen').height]);
  assert.deepEqual(backing, [320, 200], 'the canvas holds the screen at its own size');
  // 1600 wide is a whole multiple of 320x200 on both axes (5x6), so each
  // emulated pixel is a block of 5x6 screen pixels.
  assert.deepEqual([box.width, box.height], [1600, 1200]);
  const above = box.top - stage.top;
  const below = stage.top + stage.height - (box.top + box.height);
  assert.ok(above > 10 && Math.abs(above - below) <= 1, `letterboxed evenly: ${above} above, ${below} below`);

  mkdirSync(kArtefacts, { recursive: true });
  const screenshot = await page.screenshot({ path: path.join(kArtefacts, 'page.png') });
  // The screenshot as the page shows it: for each emulated pixel, the
  // colours of its block less a one-pixel rim (which may take the
  // neighbours' colour where the box sits between device pixels).
  const seen = await page.evaluate(async ({ png, left, top }) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const At = (x, y) => {
      const at = (y * image.width + x) * 4;
      return [pixels[at], pixels[at + 1], pixels[at + 2]].join();
    };
    const blocks = [];
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) {
        const colours = new Set();
        for (let dy = 1; dy < 5; ++dy) {
          for (let dx = 1; dx < 4; ++dx) colours.add(At(Math.round(left) + x * 5 + dx, Math.round(top) + y * 6 + dy));
        }
        blocks.push([...colours]);
      }
    }
    const margin = [At(800, Math.round(top) - 3), At(800, Math.round(top) + 1203)];
    return { blocks, margin };
  }, { png: screenshot.toString('base64'), left: box.left, top: box.top });

  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(0, 0, 0)');
  assert.deepEqual(seen.margin, ['0,0,0', '0,0,0'], 'the letterbox is black');
  const planeColours = new Set(reference.palette.slice(128).map((c) => c.join()));
  const blurred = [];
  const offPalette = [];
  const notBlack = [];
  const colours = new Set();
  seen.blocks.forEach((block, i) => {
    const x = i % 320;
    const y = Math.floor(i / 320);
    if (block.length !== 1) blurred.push([x, y, block]);
    const colour = block[0];
    if (x >= 32 && x < 288 && y < 96) {
      if (!planeColours.has(colour)) offPalette.push([x, y, colour]);
      colours.add(colour);
    } else if (colour !== '0,0,0') {
      notBlack.push([x, y, colour]);
    }
  });
  assert.deepEqual(blurred.slice(0, 5), [], 'each emulated pixel is one colour');
  assert.deepEqual(offPalette.slice(0, 5), [], 'the plane is drawn in the ramps\' colours');
  assert.deepEqual(notBlack.slice(0, 5), [], 'outside the plane the screen is black');
  assert.ok(colours.size > 20, `the plane has texture: ${colours.size} colours`);
  assert.deepEqual(errors, []);
  await page.close();
});

// Each viewport: desktop windows narrow and wide, a phone upright and on its
// side. The picture stays 4:3, fills the stage's narrow side, is centred,
// and the title bar above it stays whole.
const kLayouts = [
  ['a tall window', { viewport: { width: 900, height: 1200 } }],
  ['a wide window', { viewport: { width: 1800, height: 600 } }],
  ['a phone upright', kPhone],
  ['a phone on its side', { ...kPhone, viewport: { width: 844, height: 390 } }],
];
for (const [name, options] of kLayouts) {
  test(`in ${name} the picture keeps 4:3 and fills the narrow side`, async () => {
    const { page, errors } = await OpenPage(options);
    await WaitForFrames(page, 3);
    const box = await Rect(page, '#screen');
    const stage = await Rect(page, '#stage');
    const header = await Rect(page, 'header');
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `4:3, not ${box.width}x${box.height}`);
    assert.ok(box.width >= stage.width - 1 || box.height >= stage.height - 1,
      `fills one side: ${JSON.stringify({ box, stage })}`);
    const centre = [box.left + box.width / 2 - (stage.left + stage.width / 2),
      box.top + box.height / 2 - (stage.top + stage.height / 2)];
    assert.ok(Math.abs(centre[0]) <= 1 && Math.abs(centre[1]) <= 1, `centred: off by ${centre}`);
    assert.ok(header.top + header.height <= box.top, 'the title bar is above the picture');
    assert.equal(await page.isVisible('#how'), true);
    if (options === kPhone) {
      mkdirSync(kArtefacts, { recursive: true });
      await page.screenshot({ path: path.join(kArtefacts, 'page-phone.png') });
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('the page\'s screen CRC equals the native run\'s for the same FrameCounter', async () => {
  const { page, errors } = await OpenPage();
  const samples = new Map();
  while (samples.size < 8) {
    const state = await State(page);
    if (state.framesShown > 0) {
      assert.equal(state.frameCounter, -1500 + state.framesShown);
      samples.set(state.frameCounter, state.screenCrc);
    }
    await page.waitForTimeout(60);
  }
  for (const [frameCounter, crc] of samples) {
    assert.equal(crc, reference.crcs[frameCounter], `screen CRC after FrameCounter ${frameCounter}`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('the browser\'s own keys stay the browser\'s and do not end the flight', async () => {
  const { page, errors } = await OpenPage();
  await WaitForFrames(page, 3);
  // Whether the page claimed each key, seen after its own handler.
  await page.evaluate(() => {
    window.claimed = [];
    window.addEventListener('keydown', (event) => window.claimed.push([event.key, event.defaultPrevented]));
  });
  const keys = ['F5', 'F11', 'F1', 'F12', 'Control+KeyR', 'Control+Shift+KeyI', 'Alt+KeyX', 'Meta+KeyX'];
  for (const key of keys) await page.keyboard.press(key);
  const { framesShown } = await State(page);
  await WaitForFrames(page, framesShown + 20);
  assert.equal((await State(page)).exitCode, null);
  const claimed = await page.evaluate(() => window.claimed.filter(([, prevented]) => prevented));
  assert.deepEqual(claimed, []);
  assert.deepEqual(errors, []);
  await page.close();
});

// Each way of typing a key ends the run after the frame being drawn; the
// page then says the flight is over (exit code 0), and the run starts afresh
// on request.
const kKeystrokes = [
  ['a key press', kDesktop, (page) => page.keyboard.press('KeyX')],
  ['a click on the picture', kDesktop, (page) => page.click('#screen')],
  ['a tap on the picture', kPhone, (page) => page.tap('#screen')],
];
for (const [name, options, type] of kKeystrokes) {
  test(`${name} ends the run after the current frame with exit code 0`, async () => {
    const { page, errors } = await OpenPage(options);
    await WaitForFrames(page, 30);
    // The frame on screen when the page sees the key, taken before its own
    // handlers run.
    await page.evaluate(() => {
      const note = () => { window.frameAtKey ??= window.cloudplane.frameCounter; };
      window.addEventListener('keydown', note, { capture: true });
      window.addEventListener('pointerdown', note, { capture: true });
    });
    await type(page);
    await page.waitForFunction(() => window.cloudplane.exitCode !== null, null, { timeout: 5000 });

    const frameAtKey = await page.evaluate(() => window.frameAtKey);
    const end = await State(page);
    assert.equal(end.exitCode, 0);
    assert.equal(end.frameCounter, frameAtKey + 1, 'the frame being drawn is the last');
    assert.equal(end.screenCrc, reference.crcs[end.frameCounter], 'the last screen stays readable');
    assert.equal(await page.textContent('#ended-text'), 'The flight is over.');
    assert.equal(await page.textContent('#exit-code'), 'exit code 0');
    assert.equal(await page.isVisible('#again'), true);
    assert.equal(await page.textContent('#console'), '', 'the text screen is cleared at the end');

    await page.click('#again');
    await WaitForFrames(page, 3);
    const again = await State(page);
    assert.equal(again.exitCode, null);
    assert.equal(await page.isVisible('#ended'), false);
    assert.ok(again.framesShown < end.framesShown, 'a fresh run counts from its first frame');
    assert.equal(again.screenCrc, reference.crcs[again.frameCounter]);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen');
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// The Loop box: after FrameCounter 1551 the flight starts again from -1499
// with the same screens, with no text screen between the passes, until a
// key. The address asks for the fastest emulated rate, so a pass takes three
// seconds.
test('with Loop ticked the flight starts again from its first frame until a key', async () => {
  const page = await browser.newPage(kDesktop);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address + '?fps=1000');
  await WaitForFrames(page, 3);
  await page.check('#loop');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen', 'keys still go to the flight');
  await page.evaluate(() => {
    window.textShown = false;
    new MutationObserver(() => {
      if (!document.getElementById('console').classList.contains('hidden')) window.textShown = true;
    }).observe(document.getElementById('console'), { attributes: true, childList: true, characterData: true });
  });
  await page.waitForFunction(() => window.cloudplane.framesShown > 3051 + 20, null, { timeout: 30000 });
  const state = await State(page);
  assert.equal(state.exitCode, null);
  assert.equal(state.frameCounter, -1499 + ((state.framesShown - 1) % 3051));
  assert.equal(state.screenCrc, reference.crcs[state.frameCounter]);
  assert.equal(await page.evaluate(() => window.textShown), false, 'no text screen between the passes');
  await page.keyboard.press('KeyX');
  await page.waitForFunction(() => window.cloudplane.exitCode !== null, null, { timeout: 5000 });
  assert.equal((await State(page)).exitCode, 0);
  assert.deepEqual(errors, []);
  await page.close();
});

// The colours of a page screenshot in a rectangle and how many of its
// pixels are black, and how many pixels of a second rectangle are not (the
// rectangles in the screenshot's own pixels).
async function Colours(page, png, band, black) {
  return page.evaluate(async ({ png, band, black }) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const Read = (r) => context.getImageData(Math.round(r.left), Math.round(r.top), Math.round(r.width),
      Math.round(r.height)).data;
    const pixels = Read(band);
    const colours = new Set();
    let blackInBand = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
      blackInBand += pixels[i] | pixels[i + 1] | pixels[i + 2] ? 0 : 1;
    }
    const below = Read(black);
    let notBlack = 0;
    for (let i = 0; i < below.length; i += 4) notBlack += below[i] | below[i + 1] | below[i + 2] ? 1 : 0;
    return { colours: colours.size, blackInBand, notBlack };
  }, { png: png.toString('base64'), band, black });
}

test('the remastered view: a band of many colours, black below; F2 and the button switch views', async () => {
  const { page, errors } = await OpenPage(kDesktop, '?view=remaster');
  await page.waitForFunction(() => window.cloudplane.picturesShown >= 10, null, { timeout: 15000 });
  assert.equal((await State(page)).view, 'remaster');
  assert.equal(await page.textContent('#view'), 'Exact view');
  const backing = await page.evaluate(() => [document.getElementById('remaster').width,
    document.getElementById('remaster').height]);
  const stage = await Rect(page, '#stage');
  assert.deepEqual(backing, [Math.round(stage.width), Math.round(stage.height)], 'the stage\'s own pixels');
  const box = await Rect(page, '#screen');
  const bandRows = (box.height * 96) / 200;
  const band = { left: box.left + 1, top: box.top + 1, width: box.width - 2, height: bandRows - 2 };
  const below = { left: box.left, top: box.top + bandRows + 2, width: box.width, height: box.height - bandRows - 2 };
  mkdirSync(kArtefacts, { recursive: true });
  const shot = await page.screenshot({ path: path.join(kArtefacts, 'page-remastered.png') });
  const seen = await Colours(page, shot, band, below);
  // The exact view has the ramps' 126 colours; smooth blends along the
  // same ramps give several times as many.
  assert.ok(seen.colours > 400, `${seen.colours} colours in the band`);
  assert.equal(seen.notBlack, 0, 'black below the band');

  // F2 is the page's: claimed, and it switches the view without ending the run.
  await page.evaluate(() => {
    window.claimed = [];
    window.addEventListener('keydown', (event) => window.claimed.push([event.key, event.defaultPrevented]));
  });
  await page.keyboard.press('F2');
  assert.equal((await State(page)).view, 'classic');
  assert.equal(await page.isVisible('#remaster'), false);
  const { framesShown } = await State(page);
  await WaitForFrames(page, framesShown + 10);
  await page.click('#view');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen', 'keys go to the picture again');
  const { picturesShown } = await State(page);
  await page.waitForFunction((n) => window.cloudplane.picturesShown > n + 5, picturesShown);
  const state = await State(page);
  assert.equal(state.view, 'remaster');
  assert.equal(state.exitCode, null, 'neither F2 nor the button ends the flight');
  assert.deepEqual(await page.evaluate(() => window.claimed), [['F2', true]]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('on a phone a tap on the button switches to the remastered view', async () => {
  const { page, errors } = await OpenPage(kPhone);
  await WaitForFrames(page, 3);
  await page.tap('#view');
  await page.waitForFunction(() => window.cloudplane.picturesShown >= 5, null, { timeout: 15000 });
  const state = await State(page);
  assert.equal(state.view, 'remaster');
  assert.equal(state.exitCode, null);
  const backing = await page.evaluate(() => document.getElementById('remaster').width);
  assert.equal(backing, 390 * 3, 'the picture at the phone\'s device pixels');
  assert.ok(state.remasterWorkers >= 1);
  assert.deepEqual(errors, []);
  await page.close();
});

// Filled, at device pixel ratios 1 and 2: the canvas holds the stage's device
// pixels, the plane covers all of it (nothing black), and F3 steps the
// framing on to 4:3, where the screen's letterbox is black again.
for (const [name, ratio] of [['at device pixel ratio 1', 1], ['at device pixel ratio 2', 2]]) {
  test(`the filled remastered view ${name} fills the stage at its device pixels`, async () => {
    const { page, errors } = await OpenPage({ viewport: { width: 960, height: 640 }, deviceScaleFactor: ratio },
      '?view=remaster&fill');
    await page.waitForFunction(() => window.cloudplane.picturesShown >= 10, null, { timeout: 15000 });
    const state = await State(page);
    assert.equal(state.framing, 'fill');
    assert.equal(await page.getAttribute('#fill', 'aria-pressed'), 'true');
    const stage = await Rect(page, '#stage');
    const backing = await page.evaluate(() => [document.getElementById('remaster').width,
      document.getElementById('remaster').height]);
    assert.deepEqual(backing, [Math.round(stage.width * ratio), Math.round(stage.height * ratio)]);
    const shot = await page.screenshot({ path: path.join(kArtefacts, `page-filled-${ratio}x.png`) });
    // The screenshot is in device pixels.
    const whole = { left: (stage.left + 1) * ratio, top: (stage.top + 1) * ratio, width: (stage.width - 2) * ratio,
      height: (stage.height - 2) * ratio };
    // (The title bar's first pixel as the second rectangle, black anyway.)
    const seen = await Colours(page, shot, whole, { left: 0, top: 0, width: 1, height: 1 });
    const colours = seen.colours;
    const black = seen.blackInBand;
    assert.ok(colours > 400, `${colours} colours`);
    assert.equal(black, 0, 'no black pixel in the stage');
    await page.keyboard.press('F3');
    assert.equal((await State(page)).framing, '4:3');
    assert.equal((await State(page)).exitCode, null, 'F3 never ends the flight');
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// Endless, at 1000 refreshes a second: the program loops underneath and the
// remastered clock runs on past the flight's last frame.
test('the endless remastered view flies on past the flight\'s end', async () => {
  const { page, errors } = await OpenPage(kDesktop, '?view=remaster&fill&endless&fps=1000');
  await page.waitForFunction(() => window.cloudplane.remasterCounter > 1551 + 500, null, { timeout: 30000 });
  const state = await State(page);
  assert.equal(state.endless, true);
  assert.equal(state.exitCode, null);
  assert.ok(state.frameCounter < 1551 + 1, 'the program itself started again');
  assert.deepEqual(errors, []);
  await page.close();
});

test('opened from disk, the page says why it cannot run and how to serve it', async () => {
  const page = await browser.newPage(kDesktop);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pathToFileURL(path.join(kRepo, 'web/dist/index.html')).href);
  assert.equal(await page.isVisible('#file-note'), true);
  const note = await page.textContent('#file-note');
  assert.match(note, /cannot run from a file/);
  assert.match(note, /WebAssembly from file: addresses/);
  assert.match(note, /make run-web/);
  assert.equal(await page.isVisible('#how'), false, 'no promise of a flight');
  assert.equal(await page.evaluate(() => typeof window.cloudplane), 'undefined', 'the program is not loaded');
  assert.deepEqual(errors, []);
  await page.close();
});
