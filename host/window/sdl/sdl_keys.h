// The window's keyboard: SDL key presses as the keystrokes a PC BIOS queues.
//
// BiosKeystroke gives the BIOS keystroke (scan code in the high byte, ASCII
// in the low) for a key pressed with the given modifiers, on a US layout, as
// the BIOS table has it (machine/bios_keys.h), or nothing for keys the BIOS
// doesn't queue: a lone Shift, Ctrl, Alt or GUI key, the lock keys, Print
// Screen, Pause, and keys a PC keyboard doesn't have.
// HostKeyFor tells the window's own keys, which never reach the program and
// come before BiosKeystroke: Alt+Enter and F11 toggle fullscreen, F2 switches
// between the exact and the remastered view, F3 steps the remastered view's
// framing on, F12 takes a screenshot, Pause holds the flight (F2, F3, F12
// and Pause with any modifiers).
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <optional>

#include "host/window/window.h"

namespace cloudplane {

std::optional<std::uint16_t> BiosKeystroke(SDL_Scancode scancode, std::uint16_t modifiers);

HostKey HostKeyFor(SDL_Scancode scancode, std::uint16_t modifiers);

}  // namespace cloudplane
