// The BIOS keystroke for a key press on the page, appended to the build's
// JavaScript after the BIOS key table (CloudplaneBiosKeys, which the build
// writes from the program's own) and before the page.
//
// CloudplaneKeystroke(event) gives the key's scan code with the character it
// typed when that is ASCII, so the user's layout decides the character; a key
// that types none gets the table's keystroke for Shift and its lock key (the
// page leaves Ctrl, Alt and Meta combinations to the browser). A key the
// table doesn't know that types an ASCII character queues that character
// alone. null for keys the BIOS doesn't queue (Shift, Ctrl, Alt, the
// locks...) and for the function keys, which stay the browser's (reload,
// fullscreen, find, developer tools...).

var CloudplaneKeystroke = (function () {
  'use strict';

  const kLockKeys = { caps: 'CapsLock', num: 'NumLock' };

  return function Keystroke(event) {
    if (/^F[0-9]+$/.test(event.code)) return null;
    const typed = event.key.length === 1 && event.key.charCodeAt(0) < 0x80 ? event.key.charCodeAt(0) : 0;
    const key = CloudplaneBiosKeys.keys.get(event.code);
    if (!key) return typed ? typed : null;
    const lock = kLockKeys[key.lock];
    const locked = Boolean(lock && event.getModifierState && event.getModifierState(lock));
    const form = event.shiftKey !== locked ? key.shift : key.plain;
    return (form & 0xFF00) | (typed || (form & 0xFF));
  };
})();
