// RunWallpaper: the flight as the background of every output of a Wayland
// desktop (the wallpaper module's layer-shell surfaces, wallpaper_module.h).
//
// The emulated PC runs on its own thread, paced as in the window, looping;
// this thread draws a picture for each output that wants one, at the
// output's size in pixels: the remastered view (filled and endless by
// default) for the moment it will be shown, or the exact screen 4:3. An
// output wants one after its first configure, after each new size and after
// each frame callback, which a compositor sends only while the surface is
// seen: a hidden wallpaper renders nothing, and the flight's clock goes on
// meanwhile. --output-fps caps the pictures a second of each output.
// SIGTERM and SIGINT end it with 0 and nothing on stderr; no compositor, one
// without a layer shell, or a compositor that goes away end it with one line
// and 1. With --stats each output's pictures are counted at the end.
//
// WallpaperOnWayland() says whether the run is in a Wayland session
// (WAYLAND_DISPLAY is set), where RunWallpaper is the wallpaper; elsewhere
// the window host draws into the X root window.
#pragma once

#include "host/process/options.h"

namespace cloudplane {

bool WallpaperOnWayland();

int RunWallpaper(const Options& options);

}  // namespace cloudplane
