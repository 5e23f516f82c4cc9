// SDL's video, started for a window of either kind.
//
// StartVideo() starts SDL's video subsystem on a driver that puts windows on
// a screen (never SDL's offscreen or dummy ones, which would "succeed" with no
// display at all; Wayland only in a Wayland session; SDL_VIDEODRIVER in the
// environment wins) with the host's own signal handling, or says why not in
// one line: an X display that can't be reached, DISPLAY not set, or SDL's
// reason. VideoOnX11() tells whether SDL draws through X11.
// TrueColourDisplay() says whether the display SDL started on shows 15-bit
// colour or more, which the program's pictures need; an 8-bit (palette or
// 3-3-2) display is refused in a line, not drawn into as noise.
#pragma once

#include <string>

namespace cloudplane {

bool StartVideo(std::string& error);

bool VideoOnX11();

bool TrueColourDisplay(std::string& error);

}  // namespace cloudplane
