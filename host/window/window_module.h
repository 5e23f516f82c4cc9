// OpenWindow: the SDL window, from the window module loaded on demand.
//
// The first call loads cloudplane-window.so (and so SDL2 and the window
// system's libraries) through LoadModuleEntry; runs that never open a window
// never load any of it. Returns nullptr with a one-line reason in `error`
// when the module, a library behind it or the display can't be had.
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
inline constexpr char kOpenWindowEntry[] = "cloudplane_open_window_v4";
inline constexpr char kWindowModule[] = "cloudplane-window.so";

}  // namespace cloudplane
