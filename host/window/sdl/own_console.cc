#include "host/window/sdl/own_console.h"

namespace cloudplane {

// A POSIX program's terminal is its caller's.
void HideOwnConsole() {}

}  // namespace cloudplane
