// The X Window System where there is none (x_window_system.h): no display
// to check or watch (SDL's own driver says what went wrong, and a window
// system that goes away ends the process anyway), and no other client's
// window to draw into: a screensaver's window (--window-id, --root) is an X
// window.
#include "host/window/sdl/x_window_system.h"

namespace cloudplane {

std::string XDisplayProblem() { return {}; }

void WatchXConnection(void (* /*lost*/)(const char* reason)) {}

std::unique_ptr<WindowView> OpenForeignWindow(std::uint64_t /*window*/, std::string& error) {
  error = "drawing into another client's window needs an X display";
  return nullptr;
}

}  // namespace cloudplane
