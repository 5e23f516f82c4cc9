// The frame a window manager puts around a window, asked before the window
// is shown, and the window's title in UTF-8 (x_window_system.h).
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

#include <chrono>
#include <thread>

#include "host/window/sdl/x_window_system.h"

namespace cloudplane {
namespace {

// The four longs of _NET_FRAME_EXTENTS (left, right, top, bottom), once set.
std::optional<FrameExtents> ReadExtents(Display* display, ::Window window, Atom extents) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::optional<FrameExtents> found;
  if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32 && count == 4) {
    const auto* values = reinterpret_cast<const long*>(data);
    found = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                         static_cast<int>(values[3])};
  }
  if (data != nullptr) XFree(data);
  return found;
}

bool WindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool runs = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &count, &after, &data) == Success &&
                    count == 1;
  if (data != nullptr) XFree(data);
  return runs;
}

}  // namespace

std::optional<FrameExtents> AskFrameExtents(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  // No window manager: no frame.
  if (!WindowManagerRuns(display)) return FrameExtents{0, 0, 0, 0};
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  if (auto known = ReadExtents(display, xwindow, extents)) return known;
  // Asked of a window not yet mapped, the window manager sets the property
  // with the frame it would give it.
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xwindow;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
  // A window manager that answers does so at once; one that doesn't gets
  // the room kept for a frame, after a moment.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < until) {
    if (auto told = ReadExtents(display, xwindow, extents)) return told;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

void SetXTitle(SDL_Window* window, const char* title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(title);
  const int length = static_cast<int>(std::strlen(title));
  for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME", "WM_NAME"}) {
    XChangeProperty(display, xwindow, XInternAtom(display, name, False), utf8, 8, PropModeReplace, bytes, length);
  }
  XFlush(display);
}

}  // namespace cloudplane
