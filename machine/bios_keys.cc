#include "machine/bios_keys.h"

#include <algorithm>

namespace cloudplane {
namespace {

constexpr BiosKey Key(std::uint16_t usage, const char* code, std::uint16_t plain, std::uint16_t shift,
                      std::uint16_t ctrl, std::uint16_t alt) {
  return {usage, code, plain, shift, ctrl, alt, BiosLock::kNone};
}

// A letter: lower case alone, upper case shifted (or with Caps Lock), its
// control character with Ctrl, no character with Alt.
constexpr BiosKey Letter(std::uint16_t usage, const char* code, int scan, char lower) {
  return {usage,
          code,
          Keystroke(scan, lower),
          Keystroke(scan, lower - 'a' + 'A'),
          Keystroke(scan, lower - 'a' + 1),
          Keystroke(scan, 0),
          BiosLock::kCaps};
}

// A number pad digit key: its cursor key (E0h-less) alone, the digit shifted
// (or with Num Lock), a scan code of its own with Ctrl; Alt with the digits
// composes a character code, which is not modelled.
constexpr BiosKey PadDigit(std::uint16_t usage, const char* code, int scan, char digit, int ctrlScan) {
  return {usage, code, Keystroke(scan, 0), Keystroke(scan, digit), Keystroke(ctrlScan, 0), 0, BiosLock::kNum};
}

constexpr BiosKey kKeys[] = {
    Letter(0x04, "KeyA", 0x1E, 'a'),
    Letter(0x05, "KeyB", 0x30, 'b'),
    Letter(0x06, "KeyC", 0x2E, 'c'),
    Letter(0x07, "KeyD", 0x20, 'd'),
    Letter(0x08, "KeyE", 0x12, 'e'),
    Letter(0x09, "KeyF", 0x21, 'f'),
    Letter(0x0A, "KeyG", 0x22, 'g'),
    Letter(0x0B, "KeyH", 0x23, 'h'),
    Letter(0x0C, "KeyI", 0x17, 'i'),
    Letter(0x0D, "KeyJ", 0x24, 'j'),
    Letter(0x0E, "KeyK", 0x25, 'k'),
    Letter(0x0F, "KeyL", 0x26, 'l'),
    Letter(0x10, "KeyM", 0x32, 'm'),
    Letter(0x11, "KeyN", 0x31, 'n'),
    Letter(0x12, "KeyO", 0x18, 'o'),
    Letter(0x13, "KeyP", 0x19, 'p'),
    Letter(0x14, "KeyQ", 0x10, 'q'),
    Letter(0x15, "KeyR", 0x13, 'r'),
    Letter(0x16, "KeyS", 0x1F, 's'),
    Letter(0x17, "KeyT", 0x14, 't'),
    Letter(0x18, "KeyU", 0x16, 'u'),
    Letter(0x19, "KeyV", 0x2F, 'v'),
    Letter(0x1A, "KeyW", 0x11, 'w'),
    Letter(0x1B, "KeyX", 0x2D, 'x'),
    Letter(0x1C, "KeyY", 0x15, 'y'),
    Letter(0x1D, "KeyZ", 0x2C, 'z'),
    Key(0x1E, "Digit1", Keystroke(0x02, '1'), Keystroke(0x02, '!'), 0, Keystroke(0x78, 0)),
    Key(0x1F, "Digit2", Keystroke(0x03, '2'), Keystroke(0x03, '@'), Keystroke(0x03, 0), Keystroke(0x79, 0)),
    Key(0x20, "Digit3", Keystroke(0x04, '3'), Keystroke(0x04, '#'), 0, Keystroke(0x7A, 0)),
    Key(0x21, "Digit4", Keystroke(0x05, '4'), Keystroke(0x05, '$'), 0, Keystroke(0x7B, 0)),
    Key(0x22, "Digit5", Keystroke(0x06, '5'), Keystroke(0x06, '%'), 0, Keystroke(0x7C, 0)),
    Key(0x23, "Digit6", Keystroke(0x07, '6'), Keystroke(0x07, '^'), Keystroke(0x07, 0x1E), Keystroke(0x7D, 0)),
    Key(0x24, "Digit7", Keystroke(0x08, '7'), Keystroke(0x08, '&'), 0, Keystroke(0x7E, 0)),
    Key(0x25, "Digit8", Keystroke(0x09, '8'), Keystroke(0x09, '*'), 0, Keystroke(0x7F, 0)),
    Key(0x26, "Digit9", Keystroke(0x0A, '9'), Keystroke(0x0A, '('), 0, Keystroke(0x80, 0)),
    Key(0x27, "Digit0", Keystroke(0x0B, '0'), Keystroke(0x0B, ')'), 0, Keystroke(0x81, 0)),
    Key(0x28, "Enter", kEnterKeystroke, kEnterKeystroke, Keystroke(0x1C, 0x0A), Keystroke(0x1C, 0)),
    Key(0x29, "Escape", kEscapeKeystroke, kEscapeKeystroke, kEscapeKeystroke, Keystroke(0x01, 0)),
    Key(0x2A, "Backspace", Keystroke(0x0E, 0x08), Keystroke(0x0E, 0x08), Keystroke(0x0E, 0x7F), Keystroke(0x0E, 0)),
    Key(0x2B, "Tab", Keystroke(0x0F, 0x09), Keystroke(0x0F, 0), Keystroke(0x94, 0), Keystroke(0xA5, 0)),
    Key(0x2C, "Space", kSpaceKeystroke, kSpaceKeystroke, kSpaceKeystroke, kSpaceKeystroke),
    Key(0x2D, "Minus", Keystroke(0x0C, '-'), Keystroke(0x0C, '_'), Keystroke(0x0C, 0x1F), Keystroke(0x82, 0)),
    Key(0x2E, "Equal", Keystroke(0x0D, '='), Keystroke(0x0D, '+'), 0, Keystroke(0x83, 0)),
    Key(0x2F, "BracketLeft", Keystroke(0x1A, '['), Keystroke(0x1A, '{'), Keystroke(0x1A, 0x1B), Keystroke(0x1A, 0)),
    Key(0x30, "BracketRight", Keystroke(0x1B, ']'), Keystroke(0x1B, '}'), Keystroke(0x1B, 0x1D), Keystroke(0x1B, 0)),
    Key(0x31, "Backslash", Keystroke(0x2B, '\\'), Keystroke(0x2B, '|'), Keystroke(0x2B, 0x1C), Keystroke(0x2B, 0)),
    Key(0x33, "Semicolon", Keystroke(0x27, ';'), Keystroke(0x27, ':'), 0, Keystroke(0x27, 0)),
    Key(0x34, "Quote", Keystroke(0x28, '\''), Keystroke(0x28, '"'), 0, Keystroke(0x28, 0)),
    Key(0x35, "Backquote", Keystroke(0x29, '`'), Keystroke(0x29, '~'), 0, Keystroke(0x29, 0)),
    Key(0x36, "Comma", Keystroke(0x33, ','), Keystroke(0x33, '<'), 0, Keystroke(0x33, 0)),
    Key(0x37, "Period", Keystroke(0x34, '.'), Keystroke(0x34, '>'), 0, Keystroke(0x34, 0)),
    Key(0x38, "Slash", Keystroke(0x35, '/'), Keystroke(0x35, '?'), 0, Keystroke(0x35, 0)),
    Key(0x3A, "F1", Keystroke(0x3B, 0), Keystroke(0x54, 0), Keystroke(0x5E, 0), Keystroke(0x68, 0)),
    Key(0x3B, "F2", Keystroke(0x3C, 0), Keystroke(0x55, 0), Keystroke(0x5F, 0), Keystroke(0x69, 0)),
    Key(0x3C, "F3", Keystroke(0x3D, 0), Keystroke(0x56, 0), Keystroke(0x60, 0), Keystroke(0x6A, 0)),
    Key(0x3D, "F4", Keystroke(0x3E, 0), Keystroke(0x57, 0), Keystroke(0x61, 0), Keystroke(0x6B, 0)),
    Key(0x3E, "F5", Keystroke(0x3F, 0), Keystroke(0x58, 0), Keystroke(0x62, 0), Keystroke(0x6C, 0)),
    Key(0x3F, "F6", Keystroke(0x40, 0), Keystroke(0x59, 0), Keystroke(0x63, 0), Keystroke(0x6D, 0)),
    Key(0x40, "F7", Keystroke(0x41, 0), Keystroke(0x5A, 0), Keystroke(0x64, 0), Keystroke(0x6E, 0)),
    Key(0x41, "F8", Keystroke(0x42, 0), Keystroke(0x5B, 0), Keystroke(0x65, 0), Keystroke(0x6F, 0)),
    Key(0x42, "F9", Keystroke(0x43, 0), Keystroke(0x5C, 0), Keystroke(0x66, 0), Keystroke(0x70, 0)),
    Key(0x43, "F10", Keystroke(0x44, 0), Keystroke(0x5D, 0), Keystroke(0x67, 0), Keystroke(0x71, 0)),
    Key(0x44, "F11", Keystroke(0x85, 0), Keystroke(0x87, 0), Keystroke(0x89, 0), Keystroke(0x8B, 0)),
    Key(0x45, "F12", Keystroke(0x86, 0), Keystroke(0x88, 0), Keystroke(0x8A, 0), Keystroke(0x8C, 0)),
    // The grey cursor block: the enhanced BIOS marks it with E0h.
    Key(0x49, "Insert", Keystroke(0x52, 0xE0), Keystroke(0x52, 0xE0), Keystroke(0x92, 0xE0), Keystroke(0xA2, 0)),
    Key(0x4A, "Home", Keystroke(0x47, 0xE0), Keystroke(0x47, 0xE0), Keystroke(0x77, 0xE0), Keystroke(0x97, 0)),
    Key(0x4B, "PageUp", Keystroke(0x49, 0xE0), Keystroke(0x49, 0xE0), Keystroke(0x84, 0xE0), Keystroke(0x99, 0)),
    Key(0x4C, "Delete", Keystroke(0x53, 0xE0), Keystroke(0x53, 0xE0), Keystroke(0x93, 0xE0), Keystroke(0xA3, 0)),
    Key(0x4D, "End", Keystroke(0x4F, 0xE0), Keystroke(0x4F, 0xE0), Keystroke(0x75, 0xE0), Keystroke(0x9F, 0)),
    Key(0x4E, "PageDown", Keystroke(0x51, 0xE0), Keystroke(0x51, 0xE0), Keystroke(0x76, 0xE0), Keystroke(0xA1, 0)),
    Key(0x4F, "ArrowRight", Keystroke(0x4D, 0xE0), Keystroke(0x4D, 0xE0), Keystroke(0x74, 0xE0), Keystroke(0x9D, 0)),
    Key(0x50, "ArrowLeft", Keystroke(0x4B, 0xE0), Keystroke(0x4B, 0xE0), Keystroke(0x73, 0xE0), Keystroke(0x9B, 0)),
    Key(0x51, "ArrowDown", Keystroke(0x50, 0xE0), Keystroke(0x50, 0xE0), Keystroke(0x91, 0xE0), Keystroke(0xA0, 0)),
    Key(0x52, "ArrowUp", Keystroke(0x48, 0xE0), Keystroke(0x48, 0xE0), Keystroke(0x8D, 0xE0), Keystroke(0x98, 0)),
    // The number pad; its Enter and / carry E0h as their scan code.
    Key(0x54, "NumpadDivide", Keystroke(0xE0, '/'), Keystroke(0xE0, '/'), Keystroke(0x95, 0), Keystroke(0xA4, 0)),
    Key(0x55, "NumpadMultiply", Keystroke(0x37, '*'), Keystroke(0x37, '*'), Keystroke(0x96, 0), Keystroke(0x37, 0)),
    Key(0x56, "NumpadSubtract", Keystroke(0x4A, '-'), Keystroke(0x4A, '-'), Keystroke(0x8E, 0), Keystroke(0x4A, 0)),
    Key(0x57, "NumpadAdd", Keystroke(0x4E, '+'), Keystroke(0x4E, '+'), Keystroke(0x90, 0), Keystroke(0x4E, 0)),
    Key(0x58, "NumpadEnter", Keystroke(0xE0, 0x0D), Keystroke(0xE0, 0x0D), Keystroke(0xE0, 0x0A), Keystroke(0xA6, 0)),
    PadDigit(0x59, "Numpad1", 0x4F, '1', 0x75),
    PadDigit(0x5A, "Numpad2", 0x50, '2', 0x91),
    PadDigit(0x5B, "Numpad3", 0x51, '3', 0x76),
    PadDigit(0x5C, "Numpad4", 0x4B, '4', 0x73),
    PadDigit(0x5D, "Numpad5", 0x4C, '5', 0x8F),
    PadDigit(0x5E, "Numpad6", 0x4D, '6', 0x74),
    PadDigit(0x5F, "Numpad7", 0x47, '7', 0x77),
    PadDigit(0x60, "Numpad8", 0x48, '8', 0x8D),
    PadDigit(0x61, "Numpad9", 0x49, '9', 0x84),
    PadDigit(0x62, "Numpad0", 0x52, '0', 0x92),
    PadDigit(0x63, "NumpadDecimal", 0x53, '.', 0x93),
};

}  // namespace

std::span<const BiosKey> BiosKeys() { return kKeys; }

std::optional<std::uint16_t> BiosKeystroke(std::uint16_t usage, const BiosModifiers& modifiers) {
  const auto* key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                 [usage](const BiosKey& row) { return row.usage == usage; });
  if (key == std::end(kKeys)) return std::nullopt;
  std::uint16_t keystroke = 0;
  if (modifiers.alt) {
    keystroke = key->alt;
  } else if (modifiers.ctrl) {
    keystroke = key->ctrl;
  } else {
    const bool locked = (key->lock == BiosLock::kCaps && modifiers.capsLock) ||
                        (key->lock == BiosLock::kNum && modifiers.numLock);
    keystroke = modifiers.shift != locked ? key->shift : key->plain;
  }
  if (keystroke == 0) return std::nullopt;
  return keystroke;
}

}  // namespace cloudplane
