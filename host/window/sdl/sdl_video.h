// SDL's video, started for a window of either kind.
//
// StartVideo() starts SDL's video subsystem on a driver that puts windows on
// a screen (never SDL's offscreen or dummy ones, which would "succeed" with no
// display at all; Wayland only in a Wayland session; SDL_VIDEODRIVER in the
// environment wins) with the host's own signal handling, or says why not in
// one line: an X display that can't be reached, DISPLAY not set, or SDL's
// reason. VideoOnX11() tells whether SDL draws through X11.
#pragma once

#include <string>

namespace cloudplane {

bool StartVideo(std::string& error);

bool VideoOnX11();

}  // namespace cloudplane
