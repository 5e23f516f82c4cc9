// The page around the emulated PC, appended to the build's JavaScript.
//
// Draws the screens the host hands over on a 4:3 canvas (whole-number
// nearest-neighbour scaling, then a smooth fit, so pixels stay sharp), shows
// the text screen above it while the program is in text mode, turns key
// presses and clicks on the canvas into BIOS keystrokes, and runs the
// program, again on request. window.cloudplane is its read-only state.

var CloudplanePage = (function () {
  'use strict';

  const kScreenWidth = 320;
  const kScreenHeight = 200;
  const kClickKeystroke = 0x3920; // the space bar

  const consoleLine = document.getElementById('console');
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const again = document.getElementById('again');
  const context = canvas.getContext('2d');

  // The emulated screen at its own size, and at a whole multiple of it.
  const source = document.createElement('canvas');
  source.width = kScreenWidth;
  source.height = kScreenHeight;
  const sourceContext = source.getContext('2d');
  const image = sourceContext.createImageData(kScreenWidth, kScreenHeight);
  const scaled = document.createElement('canvas');
  const scaledContext = scaled.getContext('2d');

  function NextFrame() {
    return new Promise((resolve) => requestAnimationFrame(resolve));
  }

  const keys = [];
  let running = false;
  let state = {};

  function ResetState() {
    state = { frameCounter: -1500, framesShown: 0, screenCrc: 0, exitCode: null };
  }

  function Paint() {
    const xScale = Math.max(1, Math.ceil(canvas.width / kScreenWidth));
    const yScale = Math.max(1, Math.ceil(canvas.height / kScreenHeight));
    if (scaled.width !== kScreenWidth * xScale || scaled.height !== kScreenHeight * yScale) {
      scaled.width = kScreenWidth * xScale;
      scaled.height = kScreenHeight * yScale;
    }
    scaledContext.imageSmoothingEnabled = false;
    scaledContext.drawImage(source, 0, 0, scaled.width, scaled.height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(scaled, 0, 0, canvas.width, canvas.height);
  }

  // The largest 4:3 box that fits the stage, in device pixels underneath.
  function Layout() {
    const width = Math.max(4, Math.min(stage.clientWidth, (stage.clientHeight * 4) / 3));
    const cssWidth = Math.floor(width);
    const cssHeight = Math.floor((width * 3) / 4);
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(cssWidth * ratio);
    canvas.height = Math.round(cssHeight * ratio);
    Paint();
  }

  // KeyboardEvent.code -> [scan code, character when the key has a fixed one].
  const kScanCodes = new Map();
  function AddRow(firstScan, codes) {
    codes.forEach((code, i) => code && kScanCodes.set(code, [firstScan + i]));
  }
  AddRow(0x01, ['Escape', 'Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'Digit6', 'Digit7', 'Digit8',
    'Digit9', 'Digit0', 'Minus', 'Equal', 'Backspace', 'Tab']);
  AddRow(0x10, ['KeyQ', 'KeyW', 'KeyE', 'KeyR', 'KeyT', 'KeyY', 'KeyU', 'KeyI', 'KeyO', 'KeyP', 'BracketLeft',
    'BracketRight', 'Enter', null, 'KeyA', 'KeyS', 'KeyD', 'KeyF', 'KeyG', 'KeyH', 'KeyJ', 'KeyK', 'KeyL',
    'Semicolon', 'Quote', 'Backquote', null, 'Backslash', 'KeyZ', 'KeyX', 'KeyC', 'KeyV', 'KeyB', 'KeyN',
    'KeyM', 'Comma', 'Period', 'Slash', null, 'NumpadMultiply', null, 'Space']);
  AddRow(0x3B, ['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10']);
  AddRow(0x47, ['Numpad7', 'Numpad8', 'Numpad9', 'NumpadSubtract', 'Numpad4', 'Numpad5', 'Numpad6',
    'NumpadAdd', 'Numpad1', 'Numpad2', 'Numpad3', 'Numpad0', 'NumpadDecimal']);
  AddRow(0x85, ['F11', 'F12']);
  // The grey cursor block carries E0h, the number pad's Enter and / scan E0h.
  AddRow(0x47, ['Home', 'ArrowUp', 'PageUp', null, 'ArrowLeft', null, 'ArrowRight', null, 'End', 'ArrowDown',
    'PageDown', 'Insert', 'Delete']);
  for (const code of ['Home', 'ArrowUp', 'PageUp', 'ArrowLeft', 'ArrowRight', 'End', 'ArrowDown', 'PageDown',
    'Insert', 'Delete']) {
    kScanCodes.get(code).push(0xE0);
  }
  kScanCodes.set('NumpadEnter', [0xE0, 0x0D]);
  kScanCodes.set('NumpadDivide', [0xE0, 0x2F]);
  const kControlCharacters = { Enter: 0x0D, Escape: 0x1B, Backspace: 0x08, Tab: 0x09 };

  // The BIOS keystroke (scan code high, character low) for a key press, or
  // null for keys the BIOS doesn't queue (Shift, Ctrl, Alt, the locks...).
  function Keystroke(event) {
    const entry = kScanCodes.get(event.code);
    const typed = event.key.length === 1 && event.key.charCodeAt(0) < 0x80 ? event.key.charCodeAt(0) : 0;
    if (!entry) return typed ? typed : null;
    let character = entry.length > 1 ? entry[1] : typed || kControlCharacters[event.key] || 0;
    if (event.ctrlKey && /^[a-z]$/i.test(event.key)) character = event.key.toUpperCase().charCodeAt(0) - 0x40;
    if (event.altKey) character = 0;
    return (entry[0] << 8) | character;
  }

  window.addEventListener('keydown', (event) => {
    if (!running || event.target === again) return;
    const keystroke = Keystroke(event);
    if (keystroke === null) return;
    if (!event.ctrlKey && !event.metaKey && !event.altKey) event.preventDefault();
    keys.push(keystroke);
  });
  canvas.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    canvas.focus();
    if (running) keys.push(kClickKeystroke);
  });
  window.addEventListener('resize', Layout);

  async function Run() {
    ended.hidden = true;
    keys.length = 0;
    ResetState();
    running = true;
    canvas.focus();
    let exitCode;
    try {
      exitCode = await Module.ccall('cloudplane_run', 'number', [], [], { async: true });
    } finally {
      running = false;
    }
    state.exitCode = exitCode;
    endedText.textContent = 'The program ended with exit code ' + exitCode + '.';
    ended.hidden = false;
    again.focus();
  }
  again.addEventListener('click', Run);

  ResetState();
  Object.defineProperty(window, 'cloudplane', {
    enumerable: true,
    value: Object.freeze({
      get frameCounter() { return state.frameCounter; },
      get framesShown() { return state.framesShown; },
      get screenCrc() { return state.screenCrc; },
      get exitCode() { return state.exitCode; },
    }),
  });
  Layout();
  canvas.focus();
  Module.onRuntimeInitialized = Run;

  return {
    showGraphics(pixels) {
      consoleLine.classList.add('hidden');
      image.data.set(pixels);
      sourceContext.putImageData(image, 0, 0);
      Paint();
    },
    showText(text) {
      consoleLine.textContent = text;
      consoleLine.classList.remove('hidden');
      sourceContext.fillStyle = '#000';
      sourceContext.fillRect(0, 0, kScreenWidth, kScreenHeight);
      Paint();
    },
    publish(frameCounter, framesShown, screenCrc) {
      state.frameCounter = frameCounter;
      state.framesShown = framesShown;
      state.screenCrc = screenCrc >>> 0;
    },
    takeKey() {
      return keys.length > 0 ? keys.shift() : -1;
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
