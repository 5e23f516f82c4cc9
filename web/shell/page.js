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
// in the address) lays a second canvas over the whole stage for a picture at
// the stage's size in device pixels, and puts a new one on it at every
// animation frame, drawn by several workers for the moment it will be shown;
// the program, its pace and its end stay as they are. Its framing is the
// 4:3 picture's (where the screen is), widescreen or filled (the Widescreen
// and Fill buttons, F3 stepping through the three, ?widescreen or ?fill),
// and its clock the flight's or the endless one (the Endless button,
// ?endless: the program then loops underneath and the eye flies on). In the
// 4:3 and widescreen framings only the rows down to the band's last are
// drawn; below them the canvas stays black. F2 and F3 never reach the
// program.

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
  const widescreenButton = document.getElementById('widescreen');
  const fillButton = document.getElementById('fill');
  const endlessButton = document.getElementById('endless');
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
  let framing = parameters.has('fill') ? 'fill' : parameters.has('widescreen') ? 'widescreen' : '4:3';
  let endless = parameters.has('endless');
  let picturesShown = 0;
  let shownCounter = null; // the frame counter T of the remastered picture shown last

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

  // The remastered view's picture: the stage in device pixels, and the rows
  // that hold the plane (those of the band in the 4:3 picture that
  // FitPicture, screen/picture_layout.cc, places; all of them filled).
  function RemasterSize() {
    const box = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(4, Math.round(box.width * ratio));
    const height = Math.max(3, Math.round(box.height * ratio));
    if (framing === 'fill') return [width, height, height];
    const fitHeight = width * 3 > height * 4 ? height : Math.max(1, Math.floor((width * 6 + 4) / 8));
    const fitTop = Math.floor((height - fitHeight) / 2);
    return [width, height, Math.min(height, fitTop + Math.ceil((fitHeight * kBandRows) / kScreenHeight) + 1)];
  }

  function Style() {
    return (framing === 'widescreen' ? 1 : 0) | (framing === 'fill' ? 2 : 0) | (endless ? 4 : 0);
  }

  // (Objects here spell out their properties, never the shorthand `{ width }`
  // in a literal or a pattern: emcc's minifier renames the variable of a
  // shorthand property but not its key.)
  //
  // The pictures are drawn by workers (cloudplane-remaster.js, started the
  // first time the view is shown, one a processor up to kMaxWorkers) while
  // this thread runs the program: each picture's rows are cut into one strip
  // a worker, the strips far down (where the rows look farthest and cost
  // most) narrower. At each animation frame the page puts the oldest
  // complete picture on the canvas, strip by strip, and asks for another,
  // keeping two in the workers' hands so that each draws one strip after
  // the other; each picture is for the moment it will be shown,
  // kLatencyFrames frames on (a second one asked for in the same frame, at
  // the start, a frame later; the frame period is measured from the frames
  // themselves). The buffers go back and forth.
  const kInFlight = 2;
  const kLatencyFrames = kInFlight + 1;
  const kMaxWorkers = 8;
  let painting = false;
  let lastFrame = null;
  let framePeriod = 1000 / 60;
  const workers = [];
  let workersReady = 0;
  let inFlight = 0; // pictures asked for and not all back
  let dacSent = false;
  let nextPicture = 0;
  const drawing = new Map(); // picture number -> its strips so far
  const arrived = []; // complete pictures not yet shown, oldest first
  const spares = []; // buffers to draw the next strips into
  let renderMs = 0;

  function Arrive(message) {
    const picture = drawing.get(message.picture);
    if (!picture) return;
    picture.strips.push(message);
    picture.ms = Math.max(picture.ms, message.ms);
    if (picture.strips.length < picture.count) return;
    drawing.delete(message.picture);
    inFlight -= 1;
    if (!painting || picture.style !== Style() || picture.strips.some((strip) => !strip.drawn)) {
      for (const strip of picture.strips) spares.push(strip.buffer);
      return;
    }
    renderMs += picture.ms;
    arrived.push(picture);
    while (arrived.length > kInFlight) {
      for (const strip of arrived.shift().strips) spares.push(strip.buffer);
    }
  }

  function StartWorkers() {
    if (workers.length > 0) return;
    const count = Math.max(1, Math.min(kMaxWorkers, navigator.hardwareConcurrency || 4));
    for (let i = 0; i < count; ++i) {
      const worker = new Worker('cloudplane-remaster.js');
      worker.onmessage = (event) => {
        if (event.data.ready) {
          workersReady += 1;
          return;
        }
        Arrive(event.data);
      };
      workers.push(worker);
    }
  }

  function Clear() {
    remasterContext.fillStyle = '#000';
    remasterContext.fillRect(0, 0, remasterCanvas.width, remasterCanvas.height);
  }

  function Show(picture) {
    if (remasterCanvas.width !== picture.width || remasterCanvas.height !== picture.height) {
      remasterCanvas.width = picture.width;
      remasterCanvas.height = picture.height;
      Clear();
    }
    for (const strip of picture.strips) {
      const pixels = new Uint8ClampedArray(strip.buffer);
      remasterContext.putImageData(new ImageData(pixels, strip.width, strip.rows), 0, strip.firstRow);
      spares.push(strip.buffer);
    }
    remasterCanvas.hidden = false;
    picturesShown += 1;
    shownCounter = picture.counter;
  }

  function Spare(bytes) {
    const at = spares.findIndex((buffer) => buffer.byteLength === bytes);
    return at < 0 ? null : spares.splice(at, 1)[0];
  }

  // Rows 0 ... rows - 1 cut into a strip a worker: the first ones even, the
  // last (the picture's bottom, where a filled picture looks farthest)
  // halved and halved again, so that each strip costs about the same.
  function Strips(rows) {
    const count = Math.min(workers.length, rows);
    const ends = [];
    if (framing === 'fill' && count > 2) {
      // The bottom eighth takes half of the workers, the rest the others.
      const farRows = Math.max(Math.floor(rows / 8), count);
      const far = Math.floor(count / 2);
      const near = count - far;
      for (let i = 1; i <= near; ++i) ends.push(Math.round(((rows - farRows) * i) / near));
      for (let i = 1; i <= far; ++i) ends.push(rows - farRows + Math.round((farRows * i) / far));
    } else {
      for (let i = 1; i <= count; ++i) ends.push(Math.round((rows * i) / count));
    }
    const strips = [];
    let first = 0;
    for (const end of ends) {
      if (end > first) strips.push([first, end - first]);
      first = end;
    }
    return strips;
  }

  function Ask(counter) {
    const [width, height, rows] = RemasterSize();
    const strips = Strips(rows);
    const number = nextPicture++;
    const style = Style();
    drawing.set(number, { width: width, height: height, style: style, counter: counter, strips: [],
      count: strips.length, ms: 0 });
    strips.forEach((strip, i) => {
      const firstRow = strip[0];
      const count = strip[1];
      const buffer = Spare(width * count * 4);
      workers[i].postMessage({ width: width, height: height, firstRow: firstRow, rows: count, counter: counter,
        style: style, picture: number, buffer: buffer }, buffer ? [buffer] : []);
    });
    inFlight += 1;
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
    if (!graphics || workersReady < workers.length) return;
    if (!dacSent) {
      const dac = Module._cloudplane_remaster_dac();
      if (!dac) return;
      const bytes = HEAPU8.slice(dac, dac + 768);
      for (const worker of workers) worker.postMessage({ dac: bytes });
      dacSent = true;
    }
    if (arrived.length > 0) Show(arrived.shift());
    for (let ahead = kLatencyFrames; inFlight < kInFlight; ++ahead) {
      const counter = Module._cloudplane_remaster_counter(time + ahead * framePeriod);
      if (Number.isNaN(counter)) return;
      Ask(counter);
    }
  }
  function StartPainting() {
    if (painting || !running || view !== 'remaster') return;
    StartWorkers();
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

  // The framing and the clock are the remastered view's; choosing one shows
  // that view.
  function SetFraming(next) {
    framing = next;
    widescreenButton.setAttribute('aria-pressed', String(framing === 'widescreen'));
    fillButton.setAttribute('aria-pressed', String(framing === 'fill'));
    Clear();
  }
  function SetEndless(next) {
    endless = next;
    endlessButton.setAttribute('aria-pressed', String(endless));
    if (running) Module._cloudplane_remaster_endless(endless ? 1 : 0);
  }
  const kFramings = ['4:3', 'widescreen', 'fill'];
  function FramingButton(button, chosen) {
    button.addEventListener('click', () => {
      SetFraming(framing === chosen ? '4:3' : chosen);
      SetView('remaster');
      (running ? canvas : again).focus();
    });
  }
  FramingButton(widescreenButton, 'widescreen');
  FramingButton(fillButton, 'fill');
  endlessButton.addEventListener('click', () => {
    SetEndless(!endless);
    SetView('remaster');
    (running ? canvas : again).focus();
  });

  window.addEventListener('keydown', (event) => {
    // F2 and F3 are the page's own: they switch the view and step the
    // remastered view's framing, and never reach the program.
    if (event.code === 'F2' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      if (!event.repeat) SetView(view === 'remaster' ? 'classic' : 'remaster');
      return;
    }
    if (event.code === 'F3' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      if (!event.repeat && view === 'remaster') SetFraming(kFramings[(kFramings.indexOf(framing) + 1) % 3]);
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
      exitCode = await Module.ccall('cloudplane_run', 'number', ['number', 'number'], [fps, endless ? 1 : 0],
        { async: true });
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
      get framing() { return framing; },
      get endless() { return endless; },
      get remasterWorkers() { return workers.length; },
      get remasterCounter() { return shownCounter; },
      get picturesShown() { return picturesShown; },
      get renderMs() { return renderMs; },
    }),
  });
  SetFraming(framing);
  SetEndless(endless);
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
