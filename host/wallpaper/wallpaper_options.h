// The wallpaper's row of the host table (host_row.h): --wallpaper draws the
// flight as the desktop's background, looping for ever, with a screensaver's
// defaults (the remastered view, filled and endless, unless --view or a
// framing is given); RunWallpaper (wallpaper_host.h) runs it on Wayland, the
// window host on X (the root window, or XSCREENSAVER_WINDOW).
#pragma once

#include "host/process/host_row.h"

namespace cloudplane {

extern const HostRow kWallpaperHost;

}  // namespace cloudplane
