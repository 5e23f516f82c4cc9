// The page's main-thread cost per frame shown, in headless chromium.
//
//   node frame_cost.mjs [FRAMES]    (make bench-web)
//
// For each viewport it opens the page, lets the run settle for 60 frames,
// then over FRAMES frames (default 400) reads chromium's own count of the
// main thread's busy time (Performance.getMetrics: TaskDuration, all tasks
// of the page's main thread: the program, the drawing, style, layout and
// paint) and the time spent in the page's drawing calls
// (CloudplanePage.showGraphics, timed with performance.now()). Both are
// given per frame shown.
//
// Then the remastered view filled (?view=remaster&fill) on a stage of
// 1280x960 and of 1920x1080 device pixels, as a 4-core machine runs it (the
// page starts a worker a processor, navigator.hardwareConcurrency set to 4
// here): pictures shown a second over the same span, the main thread's busy
// time a picture and of it putImageData (timed with performance.now()), and
// the time the slowest worker took for its strip of a picture (the page's
// renderMs), which runs beside the main thread.
// Headless chromium gives 60 animation frames a second, so 60 pictures a
// second is the most it can show; the busy time says how much room is left.
import { chromium } from 'playwright-core';

import { kChromiumFlags, OnPath, StartServer, StopServer } from './harness.mjs';

const kFrames = Number(process.argv[2] ?? 400);
const kViewports = [
  { name: 'desktop 1920x1080', viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 },
  { name: 'test 1600x1300', viewport: { width: 1600, height: 1300 }, deviceScaleFactor: 1 },
  { name: 'phone 390x844 @3x', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
];

async function Measure(browser, address, { viewport, deviceScaleFactor }) {
  const page = await browser.newPage({ viewport, deviceScaleFactor });
  await page.addInitScript(() => {
    window.drawMs = 0;
    window.draws = 0;
    // Times the page's drawing entry point once the build's script made it.
    const timer = setInterval(() => {
      if (typeof CloudplanePage === 'undefined') return;
      clearInterval(timer);
      const show = CloudplanePage.showGraphics;
      CloudplanePage.showGraphics = function (...args) {
        const start = performance.now();
        show.apply(this, args);
        window.drawMs += performance.now() - start;
        window.draws += 1;
      };
    }, 0);
  });
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  await page.goto(address);
  await page.waitForFunction(() => window.cloudplane.framesShown >= 60, null, { timeout: 30000 });

  const Sample = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    const busy = metrics.find((m) => m.name === 'TaskDuration').value;
    const seen = await page.evaluate(() => ({ frames: window.cloudplane.framesShown, drawMs: window.drawMs }));
    return { busyMs: busy * 1000, wallMs: Date.now(), ...seen };
  };
  const first = await Sample();
  await page.waitForFunction((n) => window.cloudplane.framesShown >= n, first.frames + kFrames,
    { timeout: kFrames * 100, polling: 200 });
  const last = await Sample();
  await page.close();
  const frames = last.frames - first.frames;
  return {
    frames,
    rate: (frames * 1000) / (last.wallMs - first.wallMs),
    busy: (last.busyMs - first.busyMs) / frames,
    draw: (last.drawMs - first.drawMs) / frames,
  };
}

// The stage's size in device pixels: the viewport less the title bar.
async function MeasureRemaster(browser, address, width, height, query) {
  const probe = await browser.newPage({ viewport: { width, height } });
  await probe.goto(address);
  const bar = await probe.evaluate(() => document.querySelector('header').getBoundingClientRect().height);
  await probe.close();
  const page = await browser.newPage({ viewport: { width, height: height + Math.round(bar) }, deviceScaleFactor: 1 });
  await page.addInitScript(() => {
    Object.defineProperty(navigator, 'hardwareConcurrency', { value: 4 });
    window.putMs = 0;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      const start = performance.now();
      put.apply(this, args);
      if (this.canvas.id === 'remaster') window.putMs += performance.now() - start;
    };
  });
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  await page.goto(`${address}?${query}`);
  await page.waitForFunction(() => window.cloudplane.picturesShown >= 1, null, { timeout: 30000 });
  await page.waitForFunction(() => window.cloudplane.picturesShown >= 60, null, { timeout: 30000 });
  const size = await page.evaluate(() => [document.getElementById('remaster').width,
    document.getElementById('remaster').height]);
  const Sample = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    const busy = metrics.find((m) => m.name === 'TaskDuration').value;
    const seen = await page.evaluate(() => ({ pictures: window.cloudplane.picturesShown,
      renderMs: window.cloudplane.renderMs, putMs: window.putMs }));
    return { busyMs: busy * 1000, wallMs: Date.now(), ...seen };
  };
  const first = await Sample();
  await page.waitForFunction((n) => window.cloudplane.picturesShown >= n, first.pictures + kFrames,
    { timeout: kFrames * 200, polling: 200 });
  const last = await Sample();
  await page.close();
  const pictures = last.pictures - first.pictures;
  return {
    size,
    pictures,
    rate: (pictures * 1000) / (last.wallMs - first.wallMs),
    busy: (last.busyMs - first.busyMs) / pictures,
    render: (last.renderMs - first.renderMs) / pictures,
    put: (last.putMs - first.putMs) / pictures,
  };
}

const { child, address } = await StartServer();
const browser = await chromium.launch({ executablePath: OnPath('chromium'), args: kChromiumFlags });
try {
  for (const setting of kViewports) {
    const { frames, rate, busy, draw } = await Measure(browser, address, setting);
    console.log(`${setting.name.padEnd(20)} ${frames} frames at ${rate.toFixed(1)}/s: main thread ` +
      `${busy.toFixed(2)} ms/frame, of which drawing calls ${draw.toFixed(2)} ms`);
  }
  for (const [width, height] of [[1280, 960], [1920, 1080]]) {
    const remaster = await MeasureRemaster(browser, address, width, height, 'view=remaster&fill');
    console.log(`remastered, filled ${remaster.size.join('x')} on 4 workers: ${remaster.pictures} pictures at ` +
      `${remaster.rate.toFixed(1)}/s: main thread ${remaster.busy.toFixed(2)} ms/picture, of which putImageData ` +
      `${remaster.put.toFixed(2)} ms; the slowest worker's strip ${remaster.render.toFixed(2)} ms/picture`);
  }
} finally {
  await browser.close();
  StopServer(child);
}
