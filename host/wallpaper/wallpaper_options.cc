#include "host/wallpaper/wallpaper_options.h"

#include "host/process/option_table.h"
#include "host/process/options.h"

namespace cloudplane {
namespace {

void DeclareWallpaper(OptionTable& table, Options& options) {
  table.Flag("--wallpaper",
             "draw on the desktop's background, looping: on Wayland every output's (layer shell), on X the root "
             "window's; SIGTERM ends it",
             options.wallpaper);
}

std::string WallpaperClash(std::string_view mine, std::string_view theirs) {
  return std::string(mine) + " draws on the desktop's background; leave out " + std::string(theirs);
}

}  // namespace

const HostRow kWallpaperHost{
    .name = "wallpaper",
    .choosers = {"--wallpaper"},
    .heading = "wallpaper",
    .declare = DeclareWallpaper,
    .clash = WallpaperClash,
    .loops = true,
    .liveRate = true,
};

}  // namespace cloudplane
