#include "host/window/sdl/sdl_keys.h"

#include <array>

namespace cloudplane {
namespace {

// One key's keystrokes by the modifier that wins (Alt over Ctrl over Shift);
// 0 where the BIOS queues nothing for that combination.
struct KeyRow {
  SDL_Scancode scancode;
  std::uint16_t plain;
  std::uint16_t shift;
  std::uint16_t ctrl;
  std::uint16_t alt;
};

constexpr std::uint16_t Key(int scan, int ascii) { return static_cast<std::uint16_t>(scan << 8 | ascii); }

// Keys whose keystroke doesn't depend on Caps Lock or Num Lock.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_ESCAPE, Key(0x01, 0x1B), Key(0x01, 0x1B), Key(0x01, 0x1B), Key(0x01, 0)},
    {SDL_SCANCODE_1, Key(0x02, '1'), Key(0x02, '!'), 0, Key(0x78, 0)},
    {SDL_SCANCODE_2, Key(0x03, '2'), Key(0x03, '@'), Key(0x03, 0), Key(0x79, 0)},
    {SDL_SCANCODE_3, Key(0x04, '3'), Key(0x04, '#'), 0, Key(0x7A, 0)},
    {SDL_SCANCODE_4, Key(0x05, '4'), Key(0x05, '$'), 0, Key(0x7B, 0)},
    {SDL_SCANCODE_5, Key(0x06, '5'), Key(0x06, '%'), 0, Key(0x7C, 0)},
    {SDL_SCANCODE_6, Key(0x07, '6'), Key(0x07, '^'), Key(0x07, 0x1E), Key(0x7D, 0)},
    {SDL_SCANCODE_7, Key(0x08, '7'), Key(0x08, '&'), 0, Key(0x7E, 0)},
    {SDL_SCANCODE_8, Key(0x09, '8'), Key(0x09, '*'), 0, Key(0x7F, 0)},
    {SDL_SCANCODE_9, Key(0x0A, '9'), Key(0x0A, '('), 0, Key(0x80, 0)},
    {SDL_SCANCODE_0, Key(0x0B, '0'), Key(0x0B, ')'), 0, Key(0x81, 0)},
    {SDL_SCANCODE_MINUS, Key(0x0C, '-'), Key(0x0C, '_'), Key(0x0C, 0x1F), Key(0x82, 0)},
    {SDL_SCANCODE_EQUALS, Key(0x0D, '='), Key(0x0D, '+'), 0, Key(0x83, 0)},
    {SDL_SCANCODE_BACKSPACE, Key(0x0E, 0x08), Key(0x0E, 0x08), Key(0x0E, 0x7F), Key(0x0E, 0)},
    {SDL_SCANCODE_TAB, Key(0x0F, 0x09), Key(0x0F, 0), Key(0x94, 0), Key(0xA5, 0)},
    {SDL_SCANCODE_LEFTBRACKET, Key(0x1A, '['), Key(0x1A, '{'), Key(0x1A, 0x1B), Key(0x1A, 0)},
    {SDL_SCANCODE_RIGHTBRACKET, Key(0x1B, ']'), Key(0x1B, '}'), Key(0x1B, 0x1D), Key(0x1B, 0)},
    {SDL_SCANCODE_RETURN, Key(0x1C, 0x0D), Key(0x1C, 0x0D), Key(0x1C, 0x0A), Key(0x1C, 0)},
    {SDL_SCANCODE_SEMICOLON, Key(0x27, ';'), Key(0x27, ':'), 0, Key(0x27, 0)},
    {SDL_SCANCODE_APOSTROPHE, Key(0x28, '\''), Key(0x28, '"'), 0, Key(0x28, 0)},
    {SDL_SCANCODE_GRAVE, Key(0x29, '`'), Key(0x29, '~'), 0, Key(0x29, 0)},
    {SDL_SCANCODE_BACKSLASH, Key(0x2B, '\\'), Key(0x2B, '|'), Key(0x2B, 0x1C), Key(0x2B, 0)},
    {SDL_SCANCODE_COMMA, Key(0x33, ','), Key(0x33, '<'), 0, Key(0x33, 0)},
    {SDL_SCANCODE_PERIOD, Key(0x34, '.'), Key(0x34, '>'), 0, Key(0x34, 0)},
    {SDL_SCANCODE_SLASH, Key(0x35, '/'), Key(0x35, '?'), 0, Key(0x35, 0)},
    {SDL_SCANCODE_SPACE, Key(0x39, ' '), Key(0x39, ' '), Key(0x39, ' '), Key(0x39, ' ')},
    {SDL_SCANCODE_F1, Key(0x3B, 0), Key(0x54, 0), Key(0x5E, 0), Key(0x68, 0)},
    {SDL_SCANCODE_F2, Key(0x3C, 0), Key(0x55, 0), Key(0x5F, 0), Key(0x69, 0)},
    {SDL_SCANCODE_F3, Key(0x3D, 0), Key(0x56, 0), Key(0x60, 0), Key(0x6A, 0)},
    {SDL_SCANCODE_F4, Key(0x3E, 0), Key(0x57, 0), Key(0x61, 0), Key(0x6B, 0)},
    {SDL_SCANCODE_F5, Key(0x3F, 0), Key(0x58, 0), Key(0x62, 0), Key(0x6C, 0)},
    {SDL_SCANCODE_F6, Key(0x40, 0), Key(0x59, 0), Key(0x63, 0), Key(0x6D, 0)},
    {SDL_SCANCODE_F7, Key(0x41, 0), Key(0x5A, 0), Key(0x64, 0), Key(0x6E, 0)},
    {SDL_SCANCODE_F8, Key(0x42, 0), Key(0x5B, 0), Key(0x65, 0), Key(0x6F, 0)},
    {SDL_SCANCODE_F9, Key(0x43, 0), Key(0x5C, 0), Key(0x66, 0), Key(0x70, 0)},
    {SDL_SCANCODE_F10, Key(0x44, 0), Key(0x5D, 0), Key(0x67, 0), Key(0x71, 0)},
    {SDL_SCANCODE_F12, Key(0x86, 0), Key(0x88, 0), Key(0x8A, 0), Key(0x8C, 0)},
    // The grey cursor block: the enhanced BIOS marks it with E0h.
    {SDL_SCANCODE_INSERT, Key(0x52, 0xE0), Key(0x52, 0xE0), Key(0x92, 0xE0), Key(0xA2, 0)},
    {SDL_SCANCODE_DELETE, Key(0x53, 0xE0), Key(0x53, 0xE0), Key(0x93, 0xE0), Key(0xA3, 0)},
    {SDL_SCANCODE_HOME, Key(0x47, 0xE0), Key(0x47, 0xE0), Key(0x77, 0xE0), Key(0x97, 0)},
    {SDL_SCANCODE_END, Key(0x4F, 0xE0), Key(0x4F, 0xE0), Key(0x75, 0xE0), Key(0x9F, 0)},
    {SDL_SCANCODE_PAGEUP, Key(0x49, 0xE0), Key(0x49, 0xE0), Key(0x84, 0xE0), Key(0x99, 0)},
    {SDL_SCANCODE_PAGEDOWN, Key(0x51, 0xE0), Key(0x51, 0xE0), Key(0x76, 0xE0), Key(0xA1, 0)},
    {SDL_SCANCODE_UP, Key(0x48, 0xE0), Key(0x48, 0xE0), Key(0x8D, 0xE0), Key(0x98, 0)},
    {SDL_SCANCODE_DOWN, Key(0x50, 0xE0), Key(0x50, 0xE0), Key(0x91, 0xE0), Key(0xA0, 0)},
    {SDL_SCANCODE_LEFT, Key(0x4B, 0xE0), Key(0x4B, 0xE0), Key(0x73, 0xE0), Key(0x9B, 0)},
    {SDL_SCANCODE_RIGHT, Key(0x4D, 0xE0), Key(0x4D, 0xE0), Key(0x74, 0xE0), Key(0x9D, 0)},
    {SDL_SCANCODE_KP_DIVIDE, Key(0xE0, '/'), Key(0xE0, '/'), Key(0x95, 0), Key(0xA4, 0)},
    {SDL_SCANCODE_KP_MULTIPLY, Key(0x37, '*'), Key(0x37, '*'), Key(0x96, 0), Key(0x37, 0)},
    {SDL_SCANCODE_KP_MINUS, Key(0x4A, '-'), Key(0x4A, '-'), Key(0x8E, 0), Key(0x4A, 0)},
    {SDL_SCANCODE_KP_PLUS, Key(0x4E, '+'), Key(0x4E, '+'), Key(0x90, 0), Key(0x4E, 0)},
    {SDL_SCANCODE_KP_ENTER, Key(0xE0, 0x0D), Key(0xE0, 0x0D), Key(0xE0, 0x0A), Key(0xA6, 0)},
};

// The letters A-Z in SDL's order and their scan codes.
constexpr std::array<std::uint8_t, 26> kLetterScans = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                       0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                       0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The number pad's digit keys, 1-9 then 0 and the point: scan code, the
// character with Num Lock, and the cursor key it is without (E0h-less).
struct PadRow {
  SDL_Scancode scancode;
  std::uint8_t scan;
  char digit;
  std::uint8_t ctrlScan;
};
constexpr PadRow kPad[] = {
    {SDL_SCANCODE_KP_1, 0x4F, '1', 0x75},      {SDL_SCANCODE_KP_2, 0x50, '2', 0x91},
    {SDL_SCANCODE_KP_3, 0x51, '3', 0x76},      {SDL_SCANCODE_KP_4, 0x4B, '4', 0x73},
    {SDL_SCANCODE_KP_5, 0x4C, '5', 0x8F},      {SDL_SCANCODE_KP_6, 0x4D, '6', 0x74},
    {SDL_SCANCODE_KP_7, 0x47, '7', 0x77},      {SDL_SCANCODE_KP_8, 0x48, '8', 0x8D},
    {SDL_SCANCODE_KP_9, 0x49, '9', 0x84},      {SDL_SCANCODE_KP_0, 0x52, '0', 0x92},
    {SDL_SCANCODE_KP_PERIOD, 0x53, '.', 0x93},
};

// The row's keystroke for a modifier, where the BIOS queues one (0: none).
std::optional<std::uint16_t> QueuedKeystroke(std::uint16_t keystroke) {
  if (keystroke == 0) return std::nullopt;
  return keystroke;
}

}  // namespace

std::optional<std::uint16_t> BiosKeystroke(SDL_Scancode scancode, std::uint16_t modifiers) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;

  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    const int letter = scancode - SDL_SCANCODE_A;
    const int scan = kLetterScans[static_cast<std::size_t>(letter)];
    if (alt) return Key(scan, 0);
    if (ctrl) return Key(scan, letter + 1);
    const bool upper = shift != ((modifiers & KMOD_CAPS) != 0);
    return Key(scan, (upper ? 'A' : 'a') + letter);
  }

  for (const PadRow& pad : kPad) {
    if (pad.scancode != scancode) continue;
    if (alt) return std::nullopt;  // Alt + number pad digits compose a code; not modelled
    if (ctrl) return Key(pad.ctrlScan, 0);
    const bool digits = shift != ((modifiers & KMOD_NUM) != 0);
    return digits ? Key(pad.scan, pad.digit) : Key(pad.scan, 0);
  }

  for (const KeyRow& row : kKeys) {
    if (row.scancode != scancode) continue;
    if (alt) return QueuedKeystroke(row.alt);
    if (ctrl) return QueuedKeystroke(row.ctrl);
    if (shift) return QueuedKeystroke(row.shift);
    return QueuedKeystroke(row.plain);
  }
  // Modifiers, lock keys, Print Screen, Pause, F13 and up, media keys.
  return std::nullopt;
}

HostKey HostKeyFor(SDL_Scancode scancode, std::uint16_t modifiers) {
  if (scancode == SDL_SCANCODE_F11) return HostKey::kToggleFullscreen;
  // F2 with any modifier, so none of its keystrokes reaches the program.
  if (scancode == SDL_SCANCODE_F2) return HostKey::kToggleView;
  if (scancode == SDL_SCANCODE_F3) return HostKey::kNextFraming;
  if (scancode == SDL_SCANCODE_F12) return HostKey::kScreenshot;
  if (scancode == SDL_SCANCODE_PAUSE) return HostKey::kPause;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && (modifiers & KMOD_ALT) != 0) return HostKey::kToggleFullscreen;
  return HostKey::kNone;
}

}  // namespace cloudplane
