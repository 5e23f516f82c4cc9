// The foreign window on Windows: a screensaver's window is an X window
// (--window-id, --root), which the Windows build never has, so there is
// none to find or watch.
#include "host/window/sdl/foreign_window.h"

namespace cloudplane {

bool FindForeignWindow(std::uint64_t& /*window*/, std::string& error) {
  error = "drawing into another client's window needs an X display";
  return false;
}

bool WatchForeignWindow(SDL_Window* /*window*/, std::uint64_t /*id*/, std::string& error) {
  error = "drawing into another client's window needs an X display";
  return false;
}

bool ForeignWindowGone() { return false; }

bool ForeignWindowDestroyed(const SDL_Event& /*event*/) { return false; }

}  // namespace cloudplane
