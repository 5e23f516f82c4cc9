#include "tests/support/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace cloudplane::testing {
namespace {

// Windows come and go while they are looked at; a request about one that
// is gone fails (the call returns 0) instead of ending the process.
int IgnoreError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// An open display that closes itself, with X errors ignored meanwhile.
class Connection {
 public:
  explicit Connection(const std::string& name)
      : previous_(XSetErrorHandler(IgnoreError)), display_(XOpenDisplay(name.c_str())) {}
  ~Connection() {
    if (display_ != nullptr) XCloseDisplay(display_);
    XSetErrorHandler(previous_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return display_; }

 private:
  XErrorHandler previous_;
  Display* display_;
};

std::string Title(Display* display, Window window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

}  // namespace

std::optional<XWindowInfo> FindWindow(const std::string& display, const std::string& title) {
  Connection connection(display);
  Display* x = connection.get();
  if (x == nullptr) return std::nullopt;
  Window root = DefaultRootWindow(x);
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::optional<XWindowInfo> found;
  if (XQueryTree(x, root, &root, &parent, &children, &count) == 0) return std::nullopt;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
    if (Title(x, children[i]) != title) continue;
    int screenX = 0;
    int screenY = 0;
    Window child = 0;
    XTranslateCoordinates(x, children[i], root, 0, 0, &screenX, &screenY, &child);
    found = XWindowInfo{children[i], screenX, screenY, attributes.width, attributes.height};
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool RequestClose(const std::string& display, unsigned long window) {
  Connection connection(display);
  Display* x = connection.get();
  if (x == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  XSync(x, False);
  return sent;
}

bool ResizeWindow(const std::string& display, unsigned long window, int width, int height) {
  Connection connection(display);
  Display* x = connection.get();
  if (x == nullptr) return false;
  XResizeWindow(x, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(x, False);
  return true;
}

std::optional<XIcon> WindowIcon(const std::string& display, unsigned long window) {
  Connection connection(display);
  Display* x = connection.get();
  if (x == nullptr) return std::nullopt;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(x, "_NET_WM_ICON", False);
  if (XGetWindowProperty(x, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
          Success ||
      data == nullptr) {
    return std::nullopt;
  }
  // Format 32 comes as longs: width, height, then the pixels (the first
  // icon of those there may be).
  const auto* values =
      reinterpret_cast<const unsigned long*>(data);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  std::optional<XIcon> result;
  if (format == 32 && count >= 2 && count - 2 >= values[0] * values[1]) {
    result = XIcon{static_cast<int>(values[0]), static_cast<int>(values[1]), {}};
    for (unsigned long i = 0; i < values[0] * values[1]; ++i) {
      result->pixels.push_back(static_cast<std::uint32_t>(values[2 + i]));
    }
  }
  XFree(data);
  return result;
}

std::optional<bool> PointerHidden(const std::string& display) {
  Connection connection(display);
  Display* x = connection.get();
  int event = 0;
  int error = 0;
  if (x == nullptr || !XFixesQueryExtension(x, &event, &error)) return std::nullopt;
  XFixesCursorImage* image = XFixesGetCursorImage(x);
  if (image == nullptr) return std::nullopt;
  bool transparent = true;
  for (int i = 0; i < image->width * image->height; ++i) {
    transparent = transparent && (image->pixels[i] >> 24) == 0;
  }
  XFree(image);
  return transparent;
}

ClientWindow::~ClientWindow() {
  Destroy();
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

bool ClientWindow::Create(const std::string& display, int x, int y, int width, int height) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  display_ = connection;
  const int screen = DefaultScreen(connection);
  window_ = XCreateSimpleWindow(connection, RootWindow(connection, screen), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, BlackPixel(connection, screen),
                                BlackPixel(connection, screen));
  XStoreName(connection, window_, "client window");
  XMapWindow(connection, window_);
  XSync(connection, False);
  return true;
}

void ClientWindow::Resize(int width, int height) {
  if (window_ == 0) return;
  auto* connection = static_cast<Display*>(display_);
  XResizeWindow(connection, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(connection, False);
}

void ClientWindow::Destroy() {
  if (window_ == 0) return;
  auto* connection = static_cast<Display*>(display_);
  XDestroyWindow(connection, window_);
  XSync(connection, False);
  window_ = 0;
}

}  // namespace cloudplane::testing
