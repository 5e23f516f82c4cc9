// The wallpaper module: a Wayland client of the layer-shell protocol
// (host/wallpaper/wayland/), in cloudplane-wallpaper.so, which only a
// wallpaper run on Wayland loads (and so libwayland-client).
//
// `open` connects to the compositor named by WAYLAND_DISPLAY and puts one
// surface on the background layer of every output, anchored to all four
// edges, taking no input; surfaces follow the outputs as they come and go
// and as their mode or scale changes. It returns nullptr with a one-line
// reason when there is no compositor or it has no layer shell.
//
// The wallpaper thread then loops on `wait`: it sleeps until the
// compositor's events, a `wake` (the one call allowed from any thread) or
// `timeoutMs` (-1: no limit), and returns the outputs that want a picture
// now, at most `capacity` of them: a surface just configured (the first
// time, or at a new size), or one whose frame callback came, which the
// compositor sends only while the surface is shown. A hidden or covered
// output so wants none, and the thread sleeps. For each output it draws,
// `lockPicture` hands out a free buffer of the output's size in pixels
// (its logical size times its scale) as 0x00RRGGBB words, rows
// `strideWords` apart, and `showPicture` puts it on the surface and asks for
// the next frame callback. An output not drawn stays wanted. `wait`
// returns -1 with the reason when the connection is lost; `close` ends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/process/module_table.h"

namespace cloudplane {

struct WallpaperOutput {
  std::uint32_t id = 0;  // the output's own, while it lasts
  int width = 0;         // in pixels
  int height = 0;
  char name[32] = {};  // the compositor's name for it ("HEADLESS-1"), or "output N"
};

struct WallpaperModuleApi {
  ModuleHeader header;
  void* (*open)(char* error, std::size_t errorSize) = nullptr;
  void (*close)(void* wallpaper) = nullptr;
  int (*wait)(void* wallpaper, int timeoutMs, WallpaperOutput* outputs, int capacity, char* error,
              std::size_t errorSize) = nullptr;
  void (*wake)(void* wallpaper) = nullptr;
  // nullptr when the output is gone or no buffer can be had.
  std::uint32_t* (*lockPicture)(void* wallpaper, std::uint32_t id, std::size_t* strideWords) = nullptr;
  void (*showPicture)(void* wallpaper, std::uint32_t id) = nullptr;
};

inline constexpr ModuleName kWallpaperModule{"wallpaper", 1};

// The program's side: the module's client, loaded on first use. Wait()
// returns false with the reason once the connection is lost; the other calls
// mean what the table's do.
class Wallpaper {
 public:
  Wallpaper(const WallpaperModuleApi& api, void* client) : api_(api), client_(client) {}
  ~Wallpaper() { api_.close(client_); }
  Wallpaper(const Wallpaper&) = delete;
  Wallpaper& operator=(const Wallpaper&) = delete;

  bool Wait(int timeoutMs, std::vector<WallpaperOutput>& wanted, std::string& error);
  void Wake() { api_.wake(client_); }
  std::uint32_t* LockPicture(std::uint32_t id, std::size_t& strideWords) {
    return api_.lockPicture(client_, id, &strideWords);
  }
  void ShowPicture(std::uint32_t id) { api_.showPicture(client_, id); }

 private:
  const WallpaperModuleApi& api_;
  void* client_;
};

// nullptr with the one-line reason when the module, libwayland-client or a
// compositor with a layer shell can't be had.
std::unique_ptr<Wallpaper> OpenWallpaper(std::string& error);

}  // namespace cloudplane
