#include "host/window/sdl/sdl_video.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "host/window/sdl/x_window_system.h"

namespace cloudplane {
namespace {

// The video drivers that put a window on a screen, in SDL's order.
std::string ScreenDrivers() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool waylandSession = wayland != nullptr && *wayland != '\0';
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    // Its library complains on stderr when there is no Wayland session.
    if (name == "wayland" && !waylandSession) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  return drivers;
}

bool NoDisplayNamed() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0');
}

}  // namespace

bool StartVideo(std::string& error) {
  // SIGINT and SIGTERM belong to the host (host/process/signals.h), not to SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Windows: sized in points and drawn in pixels, as with ALLOW_HIGHDPI
  // elsewhere, rather than a low-resolution picture that the system blurs
  // up on a scaled display; and main() is the program's own, not SDL's.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
#if defined(_WIN32)
  SDL_SetMainReady();
#endif
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, ScreenDrivers().c_str(), SDL_HINT_DEFAULT);
  // SDL would only say that no driver is available.
  error = XDisplayProblem();
  if (!error.empty()) return false;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    if (NoDisplayNamed()) error = "DISPLAY is not set (" + error + ")";
    SDL_Quit();
    return false;
  }
  return true;
}

bool TrueColourDisplay(std::string& error) {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return true;  // the window's own checks say more
  const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  if (!SDL_ISPIXELFORMAT_INDEXED(mode.format) && bits >= 15) return true;
  const std::string shows = bits > 0 ? std::to_string(bits) + "-bit colour" : "colour in a form SDL can't draw";
  error = "the display shows " + shows + "; the window needs 15-bit colour or more";
  return false;
}

bool VideoOnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::string_view(driver) == "x11";
}

}  // namespace cloudplane
