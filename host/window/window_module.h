// The window module: the SDL window (host/window/sdl/) behind a table of C
// functions (module_table.h), in cloudplane-window.so, which only a run
// that opens a window loads (and so SDL2 and the window system's
// libraries). On Windows the window is linked into the executable (SDL2 is
// static there and the window system is Windows' own).
//
// OpenWindow loads the module on first use and returns its Window
// (window.h), or nullptr with a one-line reason in `error` when the module,
// a library behind it or the display can't be had.
//
// The table's calls take the window the module's `open` made (a handle
// only the module reads) and mean what Window's functions of the same names
// mean; `close` ends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/process/module_table.h"
#include "host/window/window.h"

namespace cloudplane {

struct WindowModuleApi {
  ModuleHeader header;
  // A new window, or nullptr with the reason in `error` (a C string of at
  // most `errorSize` bytes with its terminator).
  void* (*open)(const WindowSettings* settings, char* error, std::size_t errorSize) = nullptr;
  void (*close)(void* window) = nullptr;
  int (*waitEvents)(void* window, int timeoutMs, WindowEvent* events, int capacity) = nullptr;
  void (*wake)(void* window) = nullptr;
  int (*scale)(const void* window) = nullptr;
  void (*show)(void* window) = nullptr;
  int (*shown)(const void* window) = nullptr;  // 1 or 0
  int (*seen)(const void* window) = nullptr;   // 1 or 0
  void (*toggleFullscreen)(void* window) = nullptr;
  void (*draw)(void* window, const std::uint32_t* screen, int whole) = nullptr;
  void (*setScaling)(void* window, Scaling scaling) = nullptr;
  void (*drawableSize)(const void* window, int* width, int* height) = nullptr;
  std::uint32_t* (*lockPicture)(void* window, int width, int height, std::size_t* strideWords) = nullptr;
  void (*showPicture)(void* window) = nullptr;
  double (*displayHz)(const void* window) = nullptr;
  int (*monitors)(const void* window, PictureRect* parts, int capacity) = nullptr;
  int (*pacedByDisplay)(const void* window) = nullptr;  // 1 or 0
  std::int64_t (*presents)(const void* window) = nullptr;
  void (*setTitle)(void* window, const char* title) = nullptr;
  void (*setOverlay)(void* window, const std::uint32_t* pixels, int width, int height) = nullptr;
  int (*fullscreen)(const void* window) = nullptr;  // 1 or 0
  void (*windowedSize)(const void* window, int* width, int* height) = nullptr;
};

inline constexpr ModuleName kWindowModule{"window", 9};

std::unique_ptr<Window> OpenWindow(const WindowSettings& settings, std::string& error);

}  // namespace cloudplane
