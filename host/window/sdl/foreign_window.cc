#include "host/window/sdl/foreign_window.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace cloudplane {
namespace {

// One foreign window a process: the X error handler is the process's too.
std::atomic<unsigned long> watchedWindow{0};
std::atomic<bool> windowGone{false};
XErrorHandler previousHandler = nullptr;

// Errors about the foreign window, or any once it is gone, are taken
// quietly: a window or drawable that no longer exists is the owner having
// taken it away. Every other error goes to the handler before (SDL's, which
// reports it as X's default does).
int QuietAboutForeignWindow(Display* display, XErrorEvent* error) {
  if (windowGone) return 0;
  if (error->resourceid == watchedWindow) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) windowGone = true;
    return 0;
  }
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

int IgnoreError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

}  // namespace

bool FindForeignWindow(std::uint64_t& window, std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = "cannot open the X display";
    return false;
  }
  if (window == 0) window = DefaultRootWindow(display);
  // A window that doesn't exist is a BadWindow error, which by default ends
  // the process; here it is the answer.
  const XErrorHandler before = XSetErrorHandler(IgnoreError);
  XWindowAttributes attributes;
  const bool found = XGetWindowAttributes(display, window, &attributes) != 0;
  XSetErrorHandler(before);
  XCloseDisplay(display);
  if (!found) error = "there is no such window";
  return found;
}

bool WatchForeignWindow(SDL_Window* window, std::uint64_t id, std::string& error) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11) {
    error = "drawing into another client's window needs SDL's X11 video driver";
    return false;
  }
  Display* display = info.info.x11.display;
  watchedWindow = id;
  previousHandler = XSetErrorHandler(QuietAboutForeignWindow);
  // Added to what this connection already selects on it, if anything.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, id, &attributes) != 0) {
    XSelectInput(display, id, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
  }
  XFlush(display);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return !windowGone;
}

bool ForeignWindowGone() { return windowGone; }

bool ForeignWindowDestroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify || x.xdestroywindow.window != watchedWindow) return false;
  windowGone = true;
  return true;
}

}  // namespace cloudplane
