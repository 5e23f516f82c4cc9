// The page around the emulated PC, appended to the build's JavaScript.
//
// Puts each screen the host hands over on a 320x200 canvas, which the style
// sheet stretches to a 4:3 box with square-edged pixels (the browser scales
// it as it composes the page, so a frame costs one small putImageData);
// shows the text screen over it while the program is in text mode; turns key
// presses (CloudplaneKeystroke, keystroke.js) and clicks or taps on the canvas
// into BIOS keystrokes, leaving the function keys and Ctrl, Alt and Meta
// combinations to the browser; and runs
// the program, again on request; with the Loop box ticked the program flies
// again from the first frame after its last, until a key. The address may
// ask for both: ?loop ticks the box, ?fps=N sets the emulated refresh rate
// (1 to 1000 Hz, as --fps takes it; 70.086 Hz otherwise). window.cloudplane
// is its read-only state; its screenCrc is computed by the program only when
// it is read.
//
// The remastered view (the "Remastered view" button, F2, or ?view=remaster
// in the address) lays a second canvas over the screen for a picture at the
// box's size in device pixels, up to 1280x960, and puts a new one on it at
// every animation frame, drawn by a worker for the moment it will be shown;
// the program, its pace and its end stay as they are. The canvas holds only the
// picture's top rows, where the band is (96 of the screen's 200); below
// them the screen under it is black. F2 never reaches the program.

var CloudplanePage = (function () {
  'use strict';

  const kScreenWidth = 320;
  const kScreenHeight = 200;
  const kClickKeystroke = CloudplaneBiosKeys.space;
  const kVgaRefreshHz = 25175000 / (800 * 449);

  const consoleLine = document.getElementById('console');
  const canvas = document.getElementById('screen');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const exitCodeLine = document.getElementById('exit-code');
  const again = document.getElementById('again');
  const fullscreen = document.getElementById('fullscreen');
  const stage = document.getElementById('stage');
  const loop = document.getElementById('loop');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(kScreenWidth, kScreenHeight);
  const remasterCanvas = document.getElementById('remaster');
  const remasterContext = remasterCanvas.getContext('2d', { alpha: false });
  const viewButton = document.getElementById('view');
  const kMaxRemasterWidth = 1280;
  const kBandRows = 96;

  const parameters = new URLSearchParams(location.search);
  if (parameters.has('loop')) loop.checked = true;
  const askedFps = Number(parameters.get('fps'));
  const fps = askedFps >= 1 && askedFps <= 1000 ? askedFps : kVgaRefreshHz;

  function NextFrame() {
    return new Promise((resolve) => requestAnimationFrame(resolve));
  }

  const keys = [];
  let running = false;
  let graphics = false; // the program has shown a frame of this run
  let state = {};
  let view = parameters.get('view') === 'remaster' ? 'remaster' : 'classic';
  let picturesShown = 0;

  // screenCrc is null until asked for after each new frame.
  function ResetState() {
    state = { frameCounter: -1500, framesShown: 0, screenCrc: 0, exitCode: null };
  }

  function ScreenCrc() {
    if (state.screenCrc === null) state.screenCrc = Module._cloudplane_screen_crc() >>> 0;
    return state.screenCrc;
  }

  // The browser's own keys: Ctrl, Alt or Meta with any key. (The function
  // keys, for reload, fullscreen, find, developer tools..., make no
  // keystroke, so they stay the browser's too.) AltGr, which some systems
  // report as Ctrl+Alt, types a character and stays the page's.
  function BrowserKey(event) {
    if (event.getModifierState && event.getModifierState('AltGraph')) return false;
    return event.ctrlKey || event.altKey || event.metaKey;
  }

  // The remastered view's picture size: the box in device pixels, 4:3, at
  // most kMaxRemasterWidth wide; and the rows that hold the band.
  function RemasterSize() {
    const box = canvas.getBoundingClientRect();
    const width = Math.max(4, Math.min(kMaxRemasterWidth, Math.round(box.width * (window.devicePixelRatio || 1))));
    const height = Math.max(3, Math.round((width * 3) / 4));
    return [width, Math.ceil((height * kBandRows) / kScreenHeight), height];
  }

  // (Objects here spell out their properties, never the shorthand `{ width }`
  // in a literal or a pattern: emcc's minifier renames the variable of a
  // shorthand property but not its key.)
  //
  // The pictures are drawn by a worker (cloudplane-remaster.js, started the
  // first time the view is shown) while this thread runs the program. At
  // each animation frame the page puts the oldest picture that came back on
  // the canvas and asks for another, keeping two in the worker's hands so
  // that it draws one after the other; each is for the moment it will be
  // shown, kLatencyFrames frames on (a second one asked for in the same
  // frame, at the start, a frame later; the frame period is measured from
  // the frames themselves). The buffers go back and forth.
  const kInFlight = 2;
  const kLatencyFrames = kInFlight + 1;
  let painting = false;
  let lastFrame = null;
  let framePeriod = 1000 / 60;
  let worker = null;
  let workerReady = false;
  let inFlight = 0;
  let dacSent = false;
  const arrived = []; // pictures not yet shown, oldest first
  const spares = []; // buffers to draw the next ones into
  let renderMs = 0;

  function StartWorker() {
    if (worker) return;
    worker = new Worker('cloudplane-remaster.js');
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.ready) {
        workerReady = true;
        return;
      }
      inFlight -= 1;
      if (!message.drawn || !painting) return;
      renderMs += message.ms;
      arrived.push(message);
      if (arrived.length > kInFlight) spares.push(arrived.shift().buffer);
    };
  }

  function Show(picture) {
    if (remasterCanvas.width !== picture.width || remasterCanvas.height !== picture.rows) {
      remasterCanvas.width = picture.width;
      remasterCanvas.height = picture.rows;
      remasterCanvas.style.height = `${(picture.rows / picture.height) * 100}%`;
    }
    const pixels = new Uint8ClampedArray(picture.buffer);
    remasterContext.putImageData(new ImageData(pixels, picture.width, picture.rows), 0, 0);
    remasterCanvas.hidden = false;
    picturesShown += 1;
    spares.push(picture.buffer);
  }

  function Paint(time) {
    if (!running || view !== 'remaster') {
      painting = false;
      lastFrame = null;
      arrived.length = 0;
      return;
    }
    requestAnimationFrame(Paint);
    if (lastFrame !== null && time > lastFrame) framePeriod += (Math.min(time - lastFrame, 100) - framePeriod) / 8;
    lastFrame = time;
    if (!graphics || !workerReady) return;
    if (!dacSent) {
      const dac = Module._cloudplane_remaster_dac();
      if (!dac) return;
      worker.postMessage({ dac: HEAPU8.slice(dac, dac + 768) });
      dacSent = true;
    }
    if (arrived.length > 0) Show(arrived.shift());
    const [width, rows, height] = RemasterSize();
    for (let ahead = kLatencyFrames; inFlight < kInFlight; ++ahead) {
      const counter = Module._cloudplane_remaster_counter(time + ahead * framePeriod);
      if (Number.isNaN(counter)) return;
      const buffer = spares.pop();
      worker.postMessage({ width: width, rows: rows, height: height, counter: counter, buffer: buffer },
        buffer ? [buffer] : []);
      inFlight += 1;
    }
  }
  function StartPainting() {
    if (painting || !running || view !== 'remaster') return;
    StartWorker();
    painting = true;
    requestAnimationFrame(Paint);
  }

  function SetView(next) {
    view = next;
    viewButton.textContent = view === 'remaster' ? 'Exact view' : 'Remastered view';
    viewButton.setAttribute('aria-pressed', String(view === 'remaster'));
    if (view === 'classic') remasterCanvas.hidden = true;
    StartPainting();
  }
  viewButton.addEventListener('click', () => {
    SetView(view === 'remaster' ? 'classic' : 'remaster');
    (running ? canvas : again).focus();
  });

  window.addEventListener('keydown', (event) => {
    // F2 is the page's own: it switches the view and never reaches the program.
    if (event.code === 'F2' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      if (!event.repeat) SetView(view === 'remaster' ? 'classic' : 'remaster');
      return;
    }
    const control = event.target instanceof HTMLButtonElement || event.target instanceof HTMLInputElement;
    if (!running || control || BrowserKey(event)) return;
    const keystroke = CloudplaneKeystroke(event);
    if (keystroke === null) return;
    event.preventDefault();
    keys.push(keystroke);
  });
  canvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    canvas.focus();
    if (running) keys.push(kClickKeystroke);
  });

  // Fullscreen shows the stage alone, black around the picture; Escape or
  // the browser's own key leaves it.
  if (document.fullscreenEnabled && stage.requestFullscreen) {
    fullscreen.hidden = false;
    fullscreen.addEventListener('click', async () => {
      try {
        await stage.requestFullscreen({ navigationUI: 'hide' });
      } catch {
        // refused by the browser: the page stays as it is
      }
      (running ? canvas : again).focus();
    });
  }

  // Ticking the box keeps the keys going to the flight.
  loop.addEventListener('change', () => running && canvas.focus());

  function ShowEnd(exitCode) {
    endedText.textContent = exitCode === 0 ? 'The flight is over.' : 'The flight stopped on an error.';
    exitCodeLine.textContent = 'exit code ' + exitCode;
    ended.hidden = false;
    again.focus();
  }

  async function Run() {
    ended.hidden = true;
    keys.length = 0;
    ResetState();
    running = true;
    graphics = false;
    dacSent = false;
    picturesShown = 0;
    renderMs = 0;
    StartPainting();
    canvas.focus();
    let exitCode;
    try {
      exitCode = await Module.ccall('cloudplane_run', 'number', ['number'], [fps], { async: true });
    } finally {
      running = false;
    }
    state.exitCode = exitCode;
    ShowEnd(exitCode);
  }
  again.addEventListener('click', Run);

  ResetState();
  Object.defineProperty(window, 'cloudplane', {
    enumerable: true,
    value: Object.freeze({
      get frameCounter() { return state.frameCounter; },
      get framesShown() { return state.framesShown; },
      get screenCrc() { return ScreenCrc(); },
      get exitCode() { return state.exitCode; },
      get view() { return view; },
      get picturesShown() { return picturesShown; },
      get renderMs() { return renderMs; },
    }),
  });
  SetView(view);
  canvas.focus();
  Module.onRuntimeInitialized = Run;

  return {
    showGraphics(pixels) {
      graphics = true;
      consoleLine.classList.add('hidden');
      image.data.set(pixels);
      context.putImageData(image, 0, 0);
    },
    showText(text) {
      consoleLine.textContent = text;
      consoleLine.classList.remove('hidden');
      remasterCanvas.hidden = true;
      context.fillStyle = '#000';
      context.fillRect(0, 0, kScreenWidth, kScreenHeight);
    },
    publish(frameCounter, framesShown) {
      if (framesShown !== state.framesShown) state.screenCrc = null;
      state.frameCounter = frameCounter;
      state.framesShown = framesShown;
    },
    takeKey() {
      return keys.length > 0 ? keys.shift() : -1;
    },
    looping() {
      return loop.checked;
    },
    // Resolves in the first animation frame at or after the time (ms of
    // performance.now()): frames before it still show the previous refresh.
    async frameAtOrAfter(dueMs) {
      do {
        await NextFrame();
      } while (performance.now() < dueMs);
    },
    // Resolves once the browser has painted what is shown now: the first
    // frame paints it, the second starts after that paint.
    async painted() {
      await NextFrame();
      await NextFrame();
    },
  };
})();
