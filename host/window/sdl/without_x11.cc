// The X Window System where there is none (x_window_system.h,
// bare_fullscreen.h): no display to check or watch (SDL's own driver says
// what went wrong, and a window system that goes away ends the process
// anyway), no other client's window to draw into (a screensaver's window,
// --window-id or --root, is an X window), and nothing to do for fullscreen,
// which the system itself makes cover the display.
#include "host/window/sdl/bare_fullscreen.h"
#include "host/window/sdl/x_window_system.h"

namespace cloudplane {

std::string XDisplayProblem() { return {}; }

void WatchXConnection(void (* /*lost*/)(const char* reason)) {}

std::unique_ptr<WindowView> OpenForeignWindow(std::uint64_t /*window*/, std::string& error) {
  error = "drawing into another client's window needs an X display";
  return nullptr;
}

std::optional<FrameExtents> AskFrameExtents(SDL_Window* /*window*/) { return std::nullopt; }

void SetXTitle(SDL_Window* /*window*/, const char* /*title*/) {}

void BareFullscreen::Cover(SDL_Window* /*window*/) {}

void BareFullscreen::Uncover(SDL_Window* /*window*/) {}

}  // namespace cloudplane
