// The X display on Windows: there is none; SDL's windows driver says what
// went wrong, and a window system that goes away ends the process anyway.
#include "host/window/sdl/x_display.h"

namespace cloudplane {

std::string XDisplayProblem() { return {}; }

void WatchXConnection(void (* /*lost*/)(const char* reason)) {}

}  // namespace cloudplane
