// The X display behind the SDL window, told in the window's own words.
//
// XDisplayProblem() says, before SDL starts, why the X display named by
// DISPLAY can't be had ("cannot connect to display :188"), or returns empty
// when it can, when DISPLAY is not set or when SDL is told to use another
// video driver; SDL's own reason is then the one to give. WatchXConnection()
// makes a lost connection (the X server gone, an ssh -X dropped) call
// `lost` with "lost the connection to display :N" instead of letting Xlib
// end the process; `lost` must not return.
#pragma once

#include <string>

namespace cloudplane {

std::string XDisplayProblem();
void WatchXConnection(void (*lost)(const char* reason));

}  // namespace cloudplane
