// The desktop's monitors as SDL's displays (every_monitor.h), where the
// window system is not Windows.
#include "host/window/sdl/every_monitor.h"

#include <SDL2/SDL.h>

namespace cloudplane {

std::vector<PictureRect> DesktopMonitors() {
  std::vector<PictureRect> monitors;
  for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
      monitors.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
  }
  return monitors;
}

void PlaceOver(SDL_Window* window, const PictureRect& rect) {
  SDL_SetWindowPosition(window, rect.x, rect.y);
  SDL_SetWindowSize(window, rect.width, rect.height);
}

}  // namespace cloudplane
