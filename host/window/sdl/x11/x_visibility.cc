// Whether an X window SDL draws into can be seen (x_window_system.h): its
// VisibilityNotify and its map state, from the raw X events SDL passes on.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include "host/window/sdl/x_window_system.h"

namespace cloudplane {
namespace {

bool XWindowOf(SDL_Window* window, Display*& display, ::Window& id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  id = info.info.x11.window;
  return true;
}

}  // namespace

void WatchVisibility(SDL_Window* window) {
  Display* display = nullptr;
  ::Window id = 0;
  if (!XWindowOf(window, display, id)) return;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, id, &attributes) == 0) return;
  XSelectInput(display, id, attributes.your_event_mask | VisibilityChangeMask | StructureNotifyMask);
  XFlush(display);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool SeenAs(const SDL_Event& event, SDL_Window* window, XVisibility& seen) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  Display* display = nullptr;
  ::Window id = 0;
  if (!XWindowOf(window, display, id)) return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  const XVisibility before = seen;
  if (x.type == VisibilityNotify && x.xvisibility.window == id) {
    seen.obscured = x.xvisibility.state == VisibilityFullyObscured;
  } else if (x.type == UnmapNotify && x.xunmap.window == id) {
    seen.mapped = false;
  } else if (x.type == MapNotify && x.xmap.window == id) {
    seen.mapped = true;
  }
  return seen.Seen() != before.Seen();
}

}  // namespace cloudplane
