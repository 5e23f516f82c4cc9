#include "host/window/sdl/sdl_keys.h"

#include "machine/bios_keys.h"

namespace cloudplane {

std::optional<std::uint16_t> BiosKeystroke(SDL_Scancode scancode, std::uint16_t modifiers) {
  // SDL's scancodes are the keys' USB HID usages, as the BIOS table has them.
  BiosModifiers held;
  held.shift = (modifiers & KMOD_SHIFT) != 0;
  held.ctrl = (modifiers & KMOD_CTRL) != 0;
  held.alt = (modifiers & KMOD_ALT) != 0;
  held.capsLock = (modifiers & KMOD_CAPS) != 0;
  held.numLock = (modifiers & KMOD_NUM) != 0;
  return BiosKeystroke(static_cast<std::uint16_t>(scancode), held);
}

HostKey HostKeyFor(SDL_Scancode scancode, std::uint16_t modifiers) {
  if (scancode == SDL_SCANCODE_F11) return HostKey::kToggleFullscreen;
  // F2 with any modifier, so none of its keystrokes reaches the program.
  if (scancode == SDL_SCANCODE_F2) return HostKey::kToggleView;
  if (scancode == SDL_SCANCODE_F3) return HostKey::kNextFraming;
  if (scancode == SDL_SCANCODE_F1) return HostKey::kHelp;
  if (scancode == SDL_SCANCODE_F4) return HostKey::kToggleScaling;
  if (scancode == SDL_SCANCODE_F12) return HostKey::kScreenshot;
  if (scancode == SDL_SCANCODE_PAUSE) return HostKey::kPause;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && (modifiers & KMOD_ALT) != 0) return HostKey::kToggleFullscreen;
  return HostKey::kNone;
}

}  // namespace cloudplane
