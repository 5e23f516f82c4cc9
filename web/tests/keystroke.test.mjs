// The page's keystrokes, without a browser: the BIOS key table the build
// wrote from the program's (CLOUDPLANE_BIOS_KEYS names it) and the page's
// keystroke for a key press (shell/keystroke.js), run as the page runs them.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import vm from 'node:vm';

import { kRepo } from './harness.mjs';

const tablePath = process.env.CLOUDPLANE_BIOS_KEYS ?? path.join(kRepo, 'build/web/web/bios_keys.js');

function LoadPage() {
  const scripts = readFileSync(tablePath, 'utf8') + readFileSync(path.join(kRepo, 'web/shell/keystroke.js'), 'utf8');
  return vm.runInNewContext(`${scripts}; ({ table: CloudplaneBiosKeys, keystroke: CloudplaneKeystroke })`);
}

// A key press as the browser reports it: its code, the key it typed, Shift,
// and the lock keys that are on.
function Press(code, key, { shift = false, locks = [] } = {}) {
  return { code: code, key: key, shiftKey: shift, getModifierState: (name) => locks.includes(name) };
}

test('a key press is the keystroke the BIOS queues for it, with the character typed', () => {
  const { keystroke } = LoadPage();
  const kCases = [
    ['a letter', Press('KeyA', 'a'), 0x1E61],
    ['a letter, shifted', Press('KeyA', 'A', { shift: true }), 0x1E41],
    ['another layout: the character typed, the key\'s scan code', Press('KeyZ', 'y'), 0x2C79],
    ['a digit, shifted', Press('Digit1', '!', { shift: true }), 0x0221],
    ['Enter', Press('Enter', 'Enter'), 0x1C0D],
    ['Escape', Press('Escape', 'Escape'), 0x011B],
    ['Tab', Press('Tab', 'Tab'), 0x0F09],
    ['Shift+Tab: no character', Press('Tab', 'Tab', { shift: true }), 0x0F00],
    ['Backspace', Press('Backspace', 'Backspace'), 0x0E08],
    ['the space bar', Press('Space', ' '), 0x3920],
    ['a grey cursor key, marked E0h', Press('ArrowUp', 'ArrowUp'), 0x48E0],
    ['Delete', Press('Delete', 'Delete'), 0x53E0],
    ['a pad digit with Num Lock', Press('Numpad7', '7', { locks: ['NumLock'] }), 0x4737],
    ['a pad digit without: its cursor key', Press('Numpad7', 'Home'), 0x4700],
    ['a pad digit shifted without Num Lock: the digit', Press('Numpad4', 'ArrowLeft', { shift: true }), 0x4B34],
    ['the pad\'s Enter', Press('NumpadEnter', 'Enter'), 0xE00D],
    ['the pad\'s /', Press('NumpadDivide', '/'), 0xE02F],
    ['a key the table has not, typing ASCII: the character alone', Press('IntlBackslash', '<'), 0x003C],
    ['a function key: the browser\'s', Press('F5', 'F5'), null],
    ['Shift alone', Press('ShiftLeft', 'Shift', { shift: true }), null],
    ['Caps Lock', Press('CapsLock', 'CapsLock'), null],
    ['a key the table has not, typing no ASCII', Press('IntlRo', '\u308d'), null],
  ];
  for (const [name, press, expected] of kCases) assert.equal(keystroke(press), expected, name);
});

test('the table holds each key once, with the keystrokes the hosts type', () => {
  const { table } = LoadPage();
  const codes = [...table.keys.keys()];
  assert.equal(new Set(codes).size, codes.length);
  assert.equal(table.enter, table.keys.get('Enter').plain);
  assert.equal(table.escape, table.keys.get('Escape').plain);
  assert.equal(table.space, table.keys.get('Space').plain);
  assert.deepEqual({ ...table.keys.get('KeyQ') }, { plain: 0x1071, shift: 0x1051, ctrl: 0x1011, alt: 0x1000, lock: 'caps' });
});
