// The remastered view's worker script, appended to the worker module's
// JavaScript (remaster_worker.cc). Messages from the page:
//   { dac: Uint8Array(768) }                        builds the scene
//   { width, height, firstRow, rows, counter,      draws rows firstRow ...
//     style, picture, buffer }                      firstRow + rows - 1 of a
//                                                   picture into `buffer` (an
//                                                   ArrayBuffer of width *
//                                                   rows * 4 bytes, or none)
//                                                   and hands it back
// and to the page: { ready: true } once the module runs, then for each
// strip the message it came with, its buffer filled, and `ms`, the time the
// drawing took.
// (Objects spell out their properties, never the shorthand `{ width }` in a
// literal or a pattern: emcc's minifier renames the variable of a shorthand
// property but not its key.)
'use strict';

const pendingMessages = [];
let moduleReady = false;

function Handle(message) {
  if (message.dac) {
    HEAPU8.set(message.dac, Module._cloudplane_worker_dac());
    Module._cloudplane_worker_scene();
    return;
  }
  const width = message.width;
  const rows = message.rows;
  const bytes = width * rows * 4;
  const start = performance.now();
  const pixels = Module._cloudplane_worker_picture(width, message.height, message.firstRow, rows, message.counter,
    message.style);
  const ms = performance.now() - start;
  const buffer = message.buffer && message.buffer.byteLength === bytes ? message.buffer : new ArrayBuffer(bytes);
  if (pixels) new Uint8Array(buffer).set(HEAPU8.subarray(pixels, pixels + bytes));
  message.buffer = buffer;
  message.ms = ms;
  message.drawn = pixels !== 0;
  postMessage(message, [buffer]);
}

self.onmessage = (event) => (moduleReady ? Handle(event.data) : pendingMessages.push(event.data));

Module.onRuntimeInitialized = () => {
  moduleReady = true;
  postMessage({ ready: true });
  for (const message of pendingMessages.splice(0)) Handle(message);
};
