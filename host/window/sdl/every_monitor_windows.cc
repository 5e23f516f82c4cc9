// The desktop's monitors on Windows (every_monitor.h): Win32's, in the
// monitors' own pixels, and the window placed over them with Win32 too,
// since SDL's displays and window places are in points on a scaled display.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <windows.h>

#include "host/window/sdl/every_monitor.h"

namespace cloudplane {
namespace {

BOOL CALLBACK AddMonitor(HMONITOR /*monitor*/, HDC /*context*/, LPRECT rect, LPARAM list) {
  // The list handed to EnumDisplayMonitors below.
  auto* monitors = reinterpret_cast<std::vector<PictureRect>*>(list);  // NOLINT(performance-no-int-to-ptr)
  if (rect->right > rect->left && rect->bottom > rect->top) {
    monitors->push_back({rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top});
  }
  return TRUE;
}

}  // namespace

std::vector<PictureRect> DesktopMonitors() {
  std::vector<PictureRect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

void PlaceOver(SDL_Window* window, const PictureRect& rect) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE) return;
  SetWindowPos(info.info.win.window, HWND_TOPMOST, rect.x, rect.y, rect.width, rect.height, SWP_NOACTIVATE);
}

}  // namespace cloudplane
