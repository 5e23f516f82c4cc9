// Fullscreen on a bare X server (bare_fullscreen.h), through Xlib.
#include "host/window/sdl/bare_fullscreen.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace cloudplane {
namespace {

struct XWindow {
  Display* display = nullptr;
  Window window = 0;
};

XWindow XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// A window manager that follows the desktops' conventions says so on the
// root window.
bool ManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &items, &after, &data);
  const bool runs = status == Success && type == XA_WINDOW && items == 1;
  if (data != nullptr) XFree(data);
  return runs;
}

}  // namespace

void BareFullscreen::Cover(SDL_Window* window) {
  const XWindow x = XWindowOf(window);
  if (x.display == nullptr || ManagerRuns(x.display)) return;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window) < 0 ? 0 : SDL_GetWindowDisplayIndex(window), &bounds) !=
      0) {
    return;
  }
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x.display, x.window, &attributes) == 0) return;
  if (!covered_) {
    Window child = 0;
    XTranslateCoordinates(x.display, x.window, attributes.root, 0, 0, &x_, &y_, &child);
    width_ = attributes.width;
    height_ = attributes.height;
  }
  XMoveResizeWindow(x.display, x.window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                    static_cast<unsigned>(bounds.h));
  XRaiseWindow(x.display, x.window);
  XFlush(x.display);
  covered_ = true;
}

void BareFullscreen::Uncover(SDL_Window* window) {
  if (!covered_) return;
  covered_ = false;
  const XWindow x = XWindowOf(window);
  if (x.display == nullptr) return;
  XMoveResizeWindow(x.display, x.window, x_, y_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
  XFlush(x.display);
}

}  // namespace cloudplane
