// The window's keys: which presses are BIOS keystrokes, and which are the
// host's own.
#include "host/window/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace cloudplane {
namespace {

// Checks two key lookups against tables of scancode, modifiers and expected result. BiosKeystroke
// turns a press into a 16-bit keystroke, or an empty optional when the press has none, and
// HostKeyFor picks out the presses that switch fullscreen or the view. Each row carries its whole
// input, so a new case is just another row. A mismatch prints SDL's name for the key and the loop
// goes on to the next row.
TEST(SdlKeysTest, KeystrokesAsTheBiosQueuesThem) {
  struct Case {
    SDL_Scancode scancode{};
    std::uint16_t modifiers = 0;
    std::optional<std::uint16_t> keystroke;
  };
  // The high byte is the scan code and the low byte the character: A gives 0x1E61, 0x1E with 0x61
  // for 'a'. Shift or Caps Lock alone gives 0x41 for 'A', and both together cancel out to 0x61.
  // Ctrl leaves the letter's place in the alphabet, 1 for A and 0x1A for Z. Alt empties the low
  // byte and wins over Ctrl. Num Lock makes keypad 8 a digit, 0x4838, unless Shift is held, and
  // the separate arrow keys carry 0xE0 in the low byte.
  const Case kCases[] = {
      {SDL_SCANCODE_A, KMOD_NONE, 0x1E61},
      {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
      {SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
      {SDL_SCANCODE_A, KMOD_RSHIFT | KMOD_CAPS, 0x1E61},
      {SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
      {SDL_SCANCODE_Z, KMOD_RCTRL, 0x2C1A},
      {SDL_SCANCODE_Q, KMOD_LALT, 0x1000},
      {SDL_SCANCODE_Q, KMOD_LALT | KMOD_LCTRL, 0x1000},
      {SDL_SCANCODE_1, KMOD_NONE, 0x0231},
      {SDL_SCANCODE_2, KMOD_SHIFT, 0x0340},
      {SDL_SCANCODE_0, KMOD_LALT, 0x8100},
      {SDL_SCANCODE_1, KMOD_LCTRL, std::nullopt},
      {SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920},
      {SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B},
      {SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x0E08},
      {SDL_SCANCODE_TAB, KMOD_SHIFT, 0x0F00},
      {SDL_SCANCODE_SLASH, KMOD_SHIFT, 0x353F},
      {SDL_SCANCODE_F1, KMOD_NONE, 0x3B00},
      {SDL_SCANCODE_F10, KMOD_LALT, 0x7100},
      {SDL_SCANCODE_F12, KMOD_NONE, 0x8600},
      {SDL_SCANCODE_UP, KMOD_NONE, 0x48E0},
      {SDL_SCANCODE_LEFT, KMOD_LCTRL, 0x73E0},
      {SDL_SCANCODE_KP_8, KMOD_NONE, 0x4800},
      {SDL_SCANCODE_KP_8, KMOD_NUM, 0x4838},
      {SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_SHIFT, 0x4800},
      {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0xE00D},
      // No keystroke: modifiers and lock keys alone, keys the BIOS keeps to
      // itself, keys a PC keyboard doesn't have.
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
      {SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, std::nullopt},
      {SDL_SCANCODE_LCTRL, KMOD_LCTRL, std::nullopt},
      {SDL_SCANCODE_RCTRL, KMOD_RCTRL, std::nullopt},
      {SDL_SCANCODE_LALT, KMOD_LALT, std::nullopt},
      {SDL_SCANCODE_RALT, KMOD_RALT, std::nullopt},
      {SDL_SCANCODE_LGUI, KMOD_LGUI, std::nullopt},
      {SDL_SCANCODE_CAPSLOCK, KMOD_NONE, std::nullopt},
      {SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, std::nullopt},
      {SDL_SCANCODE_SCROLLLOCK, KMOD_NONE, std::nullopt},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, std::nullopt},
      {SDL_SCANCODE_PAUSE, KMOD_NONE, std::nullopt},
      {SDL_SCANCODE_F13, KMOD_NONE, std::nullopt},
      {SDL_SCANCODE_AUDIOPLAY, KMOD_NONE, std::nullopt},
  };
  for (const Case& c : kCases) {
    // An empty optional equals only another empty one, so a row without a keystroke fails on any
    // value, even zero.
    EXPECT_EQ(BiosKeystroke(c.scancode, c.modifiers), c.keystroke)
        << SDL_GetScancodeName(c.scancode) << " with modifiers " << c.modifiers;
  }
}

TEST(SdlKeysTest, HostKeys) {
  constexpr HostKey kFullscreen = HostKey::kToggleFullscreen;
  constexpr HostKey kNone = HostKey::kNone;
  constexpr HostKey kView = HostKey::kToggleView;
  struct Case {
    SDL_Scancode scancode;
    std::uint16_t modifiers;
    HostKey hostKey;
  };
  const Case kCases[] = {
      {SDL_SCANCODE_F11, KMOD_NONE, kFullscreen},
      {SDL_SCANCODE_F11, KMOD_SHIFT, kFullscreen},
      {SDL_SCANCODE_RETURN, KMOD_LALT, kFullscreen},
      {SDL_SCANCODE_RETURN, KMOD_RALT, kFullscreen},
      {SDL_SCANCODE_KP_ENTER, KMOD_LALT, kFullscreen},
      {SDL_SCANCODE_RETURN, KMOD_NONE, kNone},
      {SDL_SCANCODE_RETURN, KMOD_LCTRL, kNone},
      {SDL_SCANCODE_F10, KMOD_NONE, kNone},
      {SDL_SCANCODE_LALT, KMOD_LALT, kNone},
      // F2 and every modifier with it: none of F2's BIOS keystrokes gets through.
      {SDL_SCANCODE_F2, KMOD_NONE, kView},
      {SDL_SCANCODE_F2, KMOD_SHIFT, kView},
      {SDL_SCANCODE_F2, KMOD_LCTRL, kView},
      {SDL_SCANCODE_F2, KMOD_RALT, kView},
      {SDL_SCANCODE_F1, KMOD_NONE, HostKey::kHelp},
      {SDL_SCANCODE_F1, KMOD_LSHIFT, HostKey::kHelp},
      {SDL_SCANCODE_F3, KMOD_NONE, HostKey::kNextFraming},
      {SDL_SCANCODE_F3, KMOD_LCTRL, HostKey::kNextFraming},
      {SDL_SCANCODE_F4, KMOD_NONE, HostKey::kToggleScaling},
      {SDL_SCANCODE_F5, KMOD_NONE, kNone},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(HostKeyFor(c.scancode, c.modifiers), c.hostKey)
        << SDL_GetScancodeName(c.scancode) << " with modifiers " << c.modifiers;
  }
}

}  // namespace
}  // namespace cloudplane
