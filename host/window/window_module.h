// OpenWindow: the SDL window, from the window module loaded on demand.
//
// The first call loads cloudplane-window.so (and so SDL2 and the window
// system's libraries) through LoadModuleEntry; runs that never open a window
// never load any of it. Returns nullptr with a one-line reason in `error`
// when the module, a library behind it or the display can't be had. On
// Windows the window is linked into the executable (SDL2 is static there and
// the window system is Windows' own), and LoadModuleEntry finds its entry
// among the modules linked in.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "host/window/window.h"

namespace cloudplane {

std::unique_ptr<Window> OpenWindow(const WindowSettings& settings, std::string& error);

// The module's entry: a new Window, or nullptr with the reason in `error`
// (a C string of at most `errorSize` bytes with its terminator). Its name
// carries the interface's version, so a module of another interface is
// refused rather than misused.
using OpenWindowEntry = Window* (*)(const WindowSettings* settings, char* error, std::size_t errorSize);
inline constexpr char kOpenWindowEntry[] = "cloudplane_open_window_v5";
inline constexpr char kWindowModule[] = "cloudplane-window.so";

}  // namespace cloudplane

// How the entry is declared: exported from the module; on Windows, where
// the window is linked into the executable, a plain C function.
#if defined(_WIN32)
#define CLOUDPLANE_WINDOW_ENTRY extern "C"
#else
#define CLOUDPLANE_WINDOW_ENTRY extern "C" __attribute__((visibility("default")))
#endif

CLOUDPLANE_WINDOW_ENTRY cloudplane::Window* cloudplane_open_window_v5(const cloudplane::WindowSettings* settings,
                                                                      char* error, std::size_t errorSize);

namespace cloudplane {}  // namespace cloudplane
