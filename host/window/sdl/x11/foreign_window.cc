// Another X client's window (window_view.h), a screensaver's or the root
// window, taken over through SDL_CreateWindowFrom and drawn in SDL's memory
// for it (window_canvas.h).
//
// SDL doesn't select the events of a window it didn't create: here its
// structure and exposure events are selected (never the input events, which
// belong to the owner) and SDL passes the raw X events on, so that a
// DestroyNotify can be seen. From then on X errors about that window are
// taken quietly: its owner may destroy it at any moment, and drawing into it
// a moment after is expected, not fatal.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "host/window/sdl/leak_check_off.h"
#include "host/window/sdl/sdl_video.h"
#include "host/window/sdl/x_window_system.h"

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

// The visual classes, as X names them.
const char* VisualClassName(int visualClass) {
  switch (visualClass) {
    case StaticGray:
      return "StaticGray";
    case GrayScale:
      return "GrayScale";
    case StaticColor:
      return "StaticColor";
    case PseudoColor:
      return "PseudoColor";
    case TrueColor:
      return "TrueColor";
    case DirectColor:
      return "DirectColor";
    default:
      return "unknown";
  }
}

// Whether the window shows colours the way the program's pictures are
// drawn: 15 bits or more, red, green and blue apart. A window of 8 bits, or
// of a palette, is refused here in a line rather than drawn as noise, or
// not at all, or with the X server's BadMatch.
bool TrueColourWindow(const XWindowAttributes& attributes, std::string& error) {
  const int visualClass = attributes.visual != nullptr ? attributes.visual->c_class : -1;
  if ((visualClass == TrueColor || visualClass == DirectColor) && attributes.depth >= 15) return true;
  error = "its visual is " + std::to_string(attributes.depth) + "-bit " + VisualClassName(visualClass) +
          "; the program draws in 15-bit colour or more";
  return false;
}

// Whether the window exists, checked on a connection of its own, with the
// root window's id put in for 0.
bool FindWindow(std::uint64_t& window, std::string& error) {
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
  // The visual is the connection's: read before it closes.
  const bool trueColour = found && TrueColourWindow(attributes, error);
  XCloseDisplay(display);
  if (!found) error = "there is no such window";
  return trueColour;
}

class ForeignWindow final : public WindowView {
 public:
  // The process is about to end, which frees it all; the window itself may
  // be gone already, and tearing anything down would talk to X about it.
  ~ForeignWindow() override = default;
  ForeignWindow() = default;
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  bool Open(std::uint64_t id, std::string& error) {
    const bool onCpu = RendererDrawsOnCpu();
    // A GPU's renderer draws into the window through GL.
    if (!onCpu) SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    // An X window id is what SDL takes as a foreign window's handle.
    window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<std::uintptr_t>(id)));
    if (window_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    if (!Watch(id, error)) return false;
    if (!OpenCanvas(onCpu, error)) return false;
    // SDL ends its wait for events by sending an event to its newest window,
    // and X delivers one sent to a foreign window to that window's owner. A
    // window of its own, never shown, made last, takes the wake-ups instead.
    wakeTarget_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (wakeTarget_ == nullptr) {
      error = SDL_GetError();
      return false;
    }
    return true;
  }

  int Scale() const override { return 1; }
  void Show() override {}
  bool Shown() const override { return true; }
  void ToggleFullscreen() override {}
  void SetTitle(const char* /*title*/) override {}
  bool Fullscreen() const override { return false; }
  void WindowedSize(int& width, int& height) const override { SDL_GetWindowSize(window_, &width, &height); }

  bool Gone(const SDL_Event& event) override {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
      return false;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify || x.xdestroywindow.window != watchedWindow) return false;
    windowGone = true;
    return true;
  }

 private:
  // Never resized from here: larger than the canvas takes, it stays undrawn.
  bool ReadyToDraw() override { return !windowGone && Fits(); }

  bool Watch(std::uint64_t id, std::string& error) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11) {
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

  SDL_Window* wakeTarget_ = nullptr;
};

}  // namespace

std::unique_ptr<WindowView> OpenForeignWindow(std::uint64_t window, std::string& error) {
  // cppcheck-suppress unusedVariable
  const LeakCheckOff libraryStartUp;
  if (!StartVideo(error)) return nullptr;
  if (!VideoOnX11()) {
    error = "drawing into another client's window needs an X display";
    return nullptr;
  }
  if (!FindWindow(window, error)) return nullptr;
  auto view = std::make_unique<ForeignWindow>();
  if (!view->Open(window, error)) return nullptr;
  return view;
}

}  // namespace cloudplane
