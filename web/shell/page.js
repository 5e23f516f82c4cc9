// The page around the emulated PC, appended to the build's JavaScript.
//
// Puts each screen the host hands over on a 320x200 canvas, which the style
// sheet stretches to a 4:3 box with square-edged pixels (the browser scales
// it as it composes the page, so a frame costs one small putImageData);
// shows the text screen over it while the program is in text mode; turns key
// presses and clicks or taps on the canvas into BIOS keystrokes, leaving the
// function keys and Ctrl, Alt and Meta combinations to the browser; and runs
// the program, again on request; with the Loop box ticked the program flies
// again from the first frame after its last, until a key. The address may
// ask for both: ?loop ticks the box, ?fps=N sets the emulated refresh rate
// (1 to 1000 Hz, as --fps takes it; 70.086 Hz otherwise). window.cloudplane
// is its read-only state; its screenCrc is computed by the program only when
// it is read.

var CloudplanePage = (function () {
  'use strict';

  const kScreenWidth = 320;
  const kScreenHeight = 200;
  const kClickKeystroke = 0x3920; // the space bar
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

  const parameters = new URLSearchParams(location.search);
  if (parameters.has('loop')) loop.checked = true;
  const askedFps = Number(parameters.get('fps'));
  const fps = askedFps >= 1 && askedFps <= 1000 ? askedFps : kVgaRefreshHz;

  function NextFrame() {
    return new Promise((resolve) => requestAnimationFrame(resolve));
  }

  const keys = [];
  let running = false;
  let state = {};

  // screenCrc is null until asked for after each new frame.
  function ResetState() {
    state = { frameCounter: -1500, framesShown: 0, screenCrc: 0, exitCode: null };
  }

  function ScreenCrc() {
    if (state.screenCrc === null) state.screenCrc = Module._cloudplane_screen_crc() >>> 0;
    return state.screenCrc;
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
  AddRow(0x47, ['Numpad7', 'Numpad8', 'Numpad9', 'NumpadSubtract', 'Numpad4', 'Numpad5', 'Numpad6',
    'NumpadAdd', 'Numpad1', 'Numpad2', 'Numpad3', 'Numpad0', 'NumpadDecimal']);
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

  // The browser's own keys: Ctrl, Alt or Meta with any key. (The function
  // keys, for reload, fullscreen, find, developer tools..., are not in the
  // table above, so they stay the browser's too.) AltGr, which some systems
  // report as Ctrl+Alt, types a character and stays the page's.
  function BrowserKey(event) {
    if (event.getModifierState && event.getModifierState('AltGraph')) return false;
    return event.ctrlKey || event.altKey || event.metaKey;
  }

  // The BIOS keystroke (scan code high, character low) for a key press, or
  // null for keys the BIOS doesn't queue (Shift, Ctrl, Alt, the locks...).
  function Keystroke(event) {
    const entry = kScanCodes.get(event.code);
    const typed = event.key.length === 1 && event.key.charCodeAt(0) < 0x80 ? event.key.charCodeAt(0) : 0;
    if (!entry) return typed ? typed : null;
    const character = entry.length > 1 ? entry[1] : typed || kControlCharacters[event.key] || 0;
    return (entry[0] << 8) | character;
  }

  window.addEventListener('keydown', (event) => {
    const control = event.target instanceof HTMLButtonElement || event.target instanceof HTMLInputElement;
    if (!running || control || BrowserKey(event)) return;
    const keystroke = Keystroke(event);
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
    }),
  });
  canvas.focus();
  Module.onRuntimeInitialized = Run;

  return {
    showGraphics(pixels) {
      consoleLine.classList.add('hidden');
      image.data.set(pixels);
      context.putImageData(image, 0, 0);
    },
    showText(text) {
      consoleLine.textContent = text;
      consoleLine.classList.remove('hidden');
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
