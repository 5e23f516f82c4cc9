// Fullscreen on Windows: the system itself makes the window cover the
// display, so there is nothing to do here.
#include "host/window/sdl/bare_fullscreen.h"

namespace cloudplane {

void BareFullscreen::Cover(SDL_Window* /*window*/) {}

void BareFullscreen::Uncover(SDL_Window* /*window*/) {}

}  // namespace cloudplane
