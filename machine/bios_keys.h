// The PC BIOS's keystrokes: what its keyboard service queues for each key of
// a US keyboard, one table for every host.
//
// A keystroke is a 16-bit word, the key's scan code in the high byte and its
// character in the low (0 for keys with none). BiosKeys() lists the keys the
// BIOS queues something for, each by its USB HID usage on the keyboard page
// (SDL's scancodes are these numbers) and by the name browsers give it
// (KeyboardEvent.code), with the keystroke for the key alone and with Shift,
// Ctrl or Alt held (0 where the BIOS queues nothing for that combination);
// Caps Lock swaps the plain and shifted forms of the letters, Num Lock those
// of the number pad's digit keys. BiosKeystroke() picks a key's keystroke for
// the modifiers held: Alt over Ctrl over Shift, as the BIOS does; nothing for
// a key it doesn't list (a lone Shift, Ctrl, Alt or GUI key, the lock keys,
// Print Screen, Pause, keys a PC keyboard doesn't have) or a combination it
// queues nothing for.
//
//   BiosKeystroke(0x04, {.shift = true})  // A: 0x1E41
//
// The browser page's table is written from this one when the page is built.
// The last constants are the keystrokes hosts type for the user, where the
// program only asks whether one is waiting.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace cloudplane {

enum class BiosLock : std::uint8_t {
  kNone,
  kCaps,  // Caps Lock swaps plain and shift
  kNum,   // Num Lock swaps plain and shift
};

struct BiosKey {
  std::uint16_t usage;  // USB HID usage, keyboard page
  const char* code;     // the browser's KeyboardEvent.code
  std::uint16_t plain;
  std::uint16_t shift;
  std::uint16_t ctrl;
  std::uint16_t alt;
  BiosLock lock;
};

struct BiosModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

std::span<const BiosKey> BiosKeys();

std::optional<std::uint16_t> BiosKeystroke(std::uint16_t usage, const BiosModifiers& modifiers);

constexpr std::uint16_t Keystroke(int scan, int character) {
  return static_cast<std::uint16_t>(scan << 8 | character);
}

inline constexpr std::uint16_t kEnterKeystroke = Keystroke(0x1C, 0x0D);
inline constexpr std::uint16_t kEscapeKeystroke = Keystroke(0x01, 0x1B);
inline constexpr std::uint16_t kSpaceKeystroke = Keystroke(0x39, ' ');

}  // namespace cloudplane
