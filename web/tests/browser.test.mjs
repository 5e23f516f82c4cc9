// The browser build end to end: `make run-web`'s server, the page in the
// chromium on PATH driven by playwright-core, and the native run's screen
// CRCs (cloudplane_screen_crcs, zlib's CRC-32) as the reference.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { accessSync, constants, mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

const kRepo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const kArtefacts = process.env.CLOUDPLANE_WEB_ARTEFACTS ?? path.join(kRepo, 'build/web-tests');
const kReferenceTool = process.env.CLOUDPLANE_SCREEN_CRCS ?? path.join(kRepo, 'build/release/cloudplane_screen_crcs');
const kChromiumFlags = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run'];
// 1600x1200 is a whole multiple of 320x200 on both axes, so every emulated
// pixel covers 5x6 canvas pixels of exactly its colour; the rest of the
// height is the console line and the letterbox.
const kViewport = { width: 1600, height: 1300 };

let server;
let address;
let browser;
let reference;

function OnPath(name) {
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(folder, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error(`${name} is not on PATH`);
}

// Starts `make run-web` in a process group of its own and reads the address
// it serves on.
function StartServer() {
  return new Promise((resolve, reject) => {
    const child = spawn('make', ['--no-print-directory', '-s', 'run-web'], {
      cwd: kRepo, detached: true, stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stderr.on('data', (chunk) => { output += chunk; });
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const found = output.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (found) resolve({ child, address: found[0] });
    });
    child.on('exit', (code) => reject(new Error(`make run-web ended (${code}) before serving: ${output}`)));
  });
}

async function OpenPage() {
  const page = await browser.newPage({ viewport: kViewport });
  const errors = [];
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address);
  return { page, errors };
}

function State(page) {
  return page.evaluate(() => ({ ...window.cloudplane }));
}

async function WaitForFrames(page, frames) {
  await page.waitForFunction((n) => window.cloudplane.framesShown >= n, frames, { timeout: 15000 });
}

before(async () => {
  reference = JSON.parse(execFileSync(kReferenceTool, { maxBuffer: 1 << 24 }).toString());
  ({ child: server, address } = await StartServer());
  browser = await chromium.launch({ executablePath: OnPath('chromium'), args: kChromiumFlags });
});

after(async () => {
  await browser?.close();
  if (server) process.kill(-server.pid, 'SIGTERM');
});

test('the console line shows the text screen until the mode changes', async () => {
  const page = await browser.newPage({ viewport: kViewport });
  // Every state the line passes through, from before the page's own script.
  await page.addInitScript(() => {
    window.consoleStates = [];
    new MutationObserver(() => {
      const line = document.getElementById('console');
      if (!line) return;
      const seen = { text: line.textContent, shown: !line.classList.contains('hidden') };
      const last = window.consoleStates.at(-1);
      if (!last || last.text !== seen.text || last.shown !== seen.shown) window.consoleStates.push(seen);
    }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  await page.goto(address);
  await WaitForFrames(page, 3);
  const states = await page.evaluate(() => window.consoleStates.filter((state) => state.text !== ''));
  assert.deepEqual(states, [{ text: 'Generating map...', shown: true }, { text: 'Generating map...', shown: false }]);
  await page.close();
});

test('the page shows the plane through the palette on a black 4:3 letterboxed canvas', async () => {
  const { page, errors } = await OpenPage();
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen', 'focus starts on the canvas');
  await WaitForFrames(page, 10);

  const seen = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const stage = document.getElementById('stage').getBoundingClientRect();
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    // The colour at the centre of each emulated pixel.
    const screen = [];
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 320; ++x) {
        const at = (Math.floor(((y + 0.5) * canvas.height) / 200) * canvas.width +
          Math.floor(((x + 0.5) * canvas.width) / 320)) * 4;
        screen.push([pixels[at], pixels[at + 1], pixels[at + 2]]);
      }
    }
    return {
      box: { left: box.left, top: box.top, width: box.width, height: box.height },
      stage: { left: stage.left, top: stage.top, width: stage.width, height: stage.height },
      backing: [canvas.width, canvas.height],
      background: getComputedStyle(document.body).backgroundColor,
      screen,
    };
  });

  assert.deepEqual(seen.backing, [1600, 1200]);
  assert.ok(Math.abs(seen.box.width / seen.box.height - 4 / 3) < 0.01, `4:3, not ${seen.box.width}x${seen.box.height}`);
  assert.equal(seen.background, 'rgb(0, 0, 0)');
  const above = seen.box.top - seen.stage.top;
  const below = seen.stage.top + seen.stage.height - (seen.box.top + seen.box.height);
  assert.ok(above > 10 && Math.abs(above - below) <= 1, `letterboxed evenly: ${above} above, ${below} below`);

  const planeColours = new Set(reference.palette.slice(128).map((c) => c.join()));
  const offPalette = [];
  const notBlack = [];
  const colours = new Set();
  seen.screen.forEach((colour, i) => {
    const x = i % 320;
    const y = Math.floor(i / 320);
    if (x >= 32 && x < 288 && y < 96) {
      if (!planeColours.has(colour.join())) offPalette.push([x, y, colour]);
      colours.add(colour.join());
    } else if (colour.join() !== '0,0,0') {
      notBlack.push([x, y, colour]);
    }
  });
  assert.deepEqual(offPalette.slice(0, 5), [], 'the plane is drawn in the ramps\' colours');
  assert.deepEqual(notBlack.slice(0, 5), [], 'outside the plane the screen is black');
  assert.ok(colours.size > 20, `the plane has texture: ${colours.size} colours`);

  mkdirSync(kArtefacts, { recursive: true });
  const screenshot = await page.screenshot({ path: path.join(kArtefacts, 'page.png') });
  assert.deepEqual([...screenshot.subarray(1, 4)], [...Buffer.from('PNG')]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the canvas keeps 4:3 and fills the window\'s narrow side', async () => {
  const { page, errors } = await OpenPage();
  for (const viewport of [{ width: 900, height: 1200 }, { width: 1800, height: 600 }]) {
    await page.setViewportSize(viewport);
    const box = await page.evaluate(() => {
      const rect = document.getElementById('screen').getBoundingClientRect();
      const stage = document.getElementById('stage').getBoundingClientRect();
      return { width: rect.width, height: rect.height, stageWidth: stage.width, stageHeight: stage.height };
    });
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `4:3 in ${JSON.stringify(viewport)}`);
    assert.ok(box.width >= box.stageWidth - 1 || box.height >= box.stageHeight - 1,
      `fills one side in ${JSON.stringify(viewport)}: ${JSON.stringify(box)}`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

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

// Each way of typing a key ends the run after the frame being drawn; the
// page then reports exit code 0, and the run starts afresh on request.
const kKeystrokes = [
  ['a key press', (page) => page.keyboard.press('KeyX')],
  ['a click on the canvas', (page) => page.click('#screen')],
];
for (const [name, type] of kKeystrokes) {
  test(`${name} ends the run after the current frame with exit code 0`, async () => {
    const { page, errors } = await OpenPage();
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
    assert.equal(await page.textContent('#ended-text'), 'The program ended with exit code 0.');
    assert.equal(await page.isVisible('#again'), true);
    assert.equal(await page.textContent('#console'), '', 'the text screen is cleared at the end');

    await page.click('#again');
    await WaitForFrames(page, 3);
    const again = await State(page);
    assert.equal(again.exitCode, null);
    assert.ok(again.framesShown < end.framesShown, 'a fresh run counts from its first frame');
    assert.equal(again.screenCrc, reference.crcs[again.frameCounter]);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen');
    assert.deepEqual(errors, []);
    await page.close();
  });
}
