// A window of its own over every monitor of the desktop (a screensaver
// shown, WindowSettings::everyMonitor).
//
// DesktopMonitors() gives each monitor's rectangle in the window system's
// pixels (on Windows Win32's own, the monitors' real pixels in a DPI-aware
// process, which SDL makes this one; elsewhere SDL's displays); PlaceOver()
// puts `window` over `rect` in those pixels, above every other window. The
// window's drawable then has the rectangle's size, so CoverMonitors'
// pictures (screen/picture_layout.h) are its own pixels.
//
//   const MonitorCover cover = CoverMonitors(DesktopMonitors());
//   PlaceOver(window, cover.window);
#pragma once

#include <vector>

#include "screen/picture_layout.h"

struct SDL_Window;

namespace cloudplane {

std::vector<PictureRect> DesktopMonitors();
void PlaceOver(SDL_Window* window, const PictureRect& rect);

}  // namespace cloudplane
