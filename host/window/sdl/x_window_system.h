// What the SDL window needs of the X Window System, in one place.
//
// Built from x11/ where the window system has X (Linux and the like), and
// from without_x11.cc where it has none (Windows).
//
// XDisplayProblem() says, before SDL starts, why the X display named by
// DISPLAY can't be had ("cannot connect to display :188"), or returns empty
// when it can, when DISPLAY is not set or when SDL is told to use another
// video driver; SDL's own reason is then the one to give. WatchXConnection()
// makes a lost connection (the X server gone, an ssh -X dropped) call `lost`
// with "lost the connection to display :N" instead of letting Xlib end the
// process; `lost` must not return; call it once SDL draws through X11.
// OpenForeignWindow() opens the window of another X client (`window`, 0: the
// screen's root window) as a WindowView (window_view.h), or says why not.
// AskFrameExtents() tells, for a window of SDL's not yet shown, the frame
// the window manager will put around it (_NET_FRAME_EXTENTS, asked for with
// _NET_REQUEST_FRAME_EXTENTS): none without a window manager, nullopt when
// the window manager doesn't say or the window is not an X one. Where the
// frame is known, X puts the frame's top left corner where the window is
// placed. SetXTitle() names an X window in UTF-8 (_NET_WM_NAME and
// WM_NAME), which SDL 2.26 leaves at the first title; nothing elsewhere.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/window/sdl/window_view.h"
#include "screen/picture_layout.h"

namespace cloudplane {

std::string XDisplayProblem();

void WatchXConnection(void (*lost)(const char* reason));

std::unique_ptr<WindowView> OpenForeignWindow(std::uint64_t window, std::string& error);

std::optional<FrameExtents> AskFrameExtents(SDL_Window* window);

void SetXTitle(SDL_Window* window, const char* title);

}  // namespace cloudplane
