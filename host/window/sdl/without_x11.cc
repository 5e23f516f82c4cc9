// The X Window System where there is none (x_window_system.h,
// bare_fullscreen.h): no display to check or watch (SDL's own driver says
// what went wrong, and a window system that goes away ends the process
// anyway), another program's window drawn into through a child window
// (foreign_window_windows.cc), no visibility but SDL's own, no frame
// extents or title but SDL's, and nothing to do for fullscreen, which the
// system itself makes cover the display.
#include "host/window/sdl/bare_fullscreen.h"
#include "host/window/sdl/x_window_system.h"

namespace cloudplane {

std::string XDisplayProblem() { return {}; }

void WatchXConnection(void (* /*lost*/)(const char* reason)) {}

void WatchVisibility(SDL_Window* /*window*/) {}

bool SeenAs(const SDL_Event& /*event*/, SDL_Window* /*window*/, XVisibility& /*seen*/) { return false; }

std::optional<FrameExtents> AskFrameExtents(SDL_Window* /*window*/) { return std::nullopt; }

void SetXTitle(SDL_Window* /*window*/, const char* /*title*/) {}

void BareFullscreen::Cover(SDL_Window* /*window*/) {}

void BareFullscreen::Uncover(SDL_Window* /*window*/) {}

}  // namespace cloudplane
