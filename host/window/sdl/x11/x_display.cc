// The X display behind the SDL window (x_window_system.h).
#include "host/window/sdl/x_window_system.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace cloudplane {
namespace {

void (*lostCallback)(const char* reason) = nullptr;

int OnLostConnection(Display* display) {
  char reason[256];
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  std::snprintf(reason, sizeof reason, "lost the connection to display %s", name != nullptr ? name : "");
  if (lostCallback != nullptr) lostCallback(reason);
  return 0;  // Xlib ends the process itself then
}

}  // namespace

std::string XDisplayProblem() {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // In a Wayland session SDL may well not need X.
  if (display == nullptr || *display == '\0' || (wayland != nullptr && *wayland != '\0')) return {};
  if (driver != nullptr && *driver != '\0' && std::string_view(driver).find("x11") == std::string_view::npos) return {};
  Display* connection = XOpenDisplay(display);
  if (connection == nullptr) return std::string("cannot connect to display ") + display;
  XCloseDisplay(connection);
  return {};
}

void WatchXConnection(void (*lost)(const char* reason)) {
  lostCallback = lost;
  XSetIOErrorHandler(OnLostConnection);
}

}  // namespace cloudplane
