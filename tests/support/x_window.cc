#include "tests/support/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <utility>
#include <vector>

namespace cloudplane::testing {
namespace {

// Windows come and go while they are looked at; a request about one that
// is gone fails (the call returns 0) instead of ending the process.
int IgnoreError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// An open display that closes itself, with X errors ignored meanwhile.
class Connection {
 public:
  // Xlib has one error handler for the whole process. The members are initialised in the order
  // they are declared, so the old handler is saved and the new one in force before the display
  // opens.
  explicit Connection(const std::string& name)
      : previous_(XSetErrorHandler(IgnoreError)), display_(XOpenDisplay(name.c_str())) {}
  ~Connection() {
    // Closing comes before the handler is restored, because errors still on their way can arrive
    // during the close.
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

// _NET_WM_NAME in UTF-8, else WM_NAME.
std::string Title(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 8) {
    title.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

// The title names the program, or the program and its state after a dash.
bool Titled(const std::string& title, const std::string& wanted) {
  return title == wanted || title.starts_with(wanted + " \u2014 ");
}

// The viewable window titled `title` among the root's children, or inside
// one of them (a client in a window manager's frame), `depth` levels down.
std::optional<Window> FindTitled(Display* x, Window top, const std::string& title, int depth) {
  std::vector<Window> level{top};
  for (int down = 0; down <= depth && !level.empty(); ++down) {
    std::vector<Window> next;
    for (const Window parent : level) {
      Window root = 0;
      Window up = 0;
      Window* children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(x, parent, &root, &up, &children, &count) == 0) continue;
      for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
        if (Titled(Title(x, children[i]), title)) {
          const Window found = children[i];
          XFree(children);
          return found;
        }
        next.push_back(children[i]);
      }
      if (children != nullptr) XFree(children);
    }
    level = std::move(next);
  }
  return std::nullopt;
}

}  // namespace

std::optional<XWindowInfo> FindWindow(const std::string& display, const std::string& title) {
  Connection connection(display);
  Display* x = connection.get();
  if (x == nullptr) return std::nullopt;
  const Window root = DefaultRootWindow(x);
  const std::optional<Window> window = FindTitled(x, root, title, 2);
  if (!window) return std::nullopt;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x, *window, &attributes) == 0) return std::nullopt;
  int screenX = 0;
  int screenY = 0;
  Window child = 0;
  XTranslateCoordinates(x, *window, root, 0, 0, &screenX, &screenY, &child);
  return XWindowInfo{*window, screenX, screenY, attributes.width, attributes.height};
}

std::optional<std::string> WindowTitle(const std::string& display, unsigned long window) {
  Connection connection(display);
  if (connection.get() == nullptr) return std::nullopt;
  return Title(connection.get(), window);
}

std::optional<FrameOnScreen> WindowFrame(const std::string& display, unsigned long window) {
  Connection connection(display);
  Display* x = connection.get();
  if (x == nullptr) return std::nullopt;
  // The window manager's frame: the root's child the window is inside.
  Window frame = window;
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, frame, &root, &parent, &children, &count) == 0) return std::nullopt;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) break;
    frame = parent;
  }
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x, frame, &attributes) == 0) return std::nullopt;
  return FrameOnScreen{attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                       attributes.height + 2 * attributes.border_width};
}

bool RequestClose(const std::string& display, unsigned long window) {
  Connection connection(display);
  Display* x = connection.get();
  if (x == nullptr) return false;
  // The message carries the protocol's atom in l[0] and a timestamp in l[1]. With an empty event
  // mask the server delivers it to the client that created the window.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  // Waits until the server has handled the request, so an error about a vanished window arrives
  // while it is still ignored. The result tells that the message was sent, not that the window
  // closed.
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
  // The length counts 32-bit units, so 1 << 20 reads at most 4 MiB.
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
  // The test for two values comes first: it guards the reads of width and height, and count - 2 is
  // unsigned and would wrap below zero. A 16x16 icon needs 2 + 256 = 258 values.
  if (format == 32 && count >= 2 && count - 2 >= values[0] * values[1]) {
    result = XIcon{static_cast<int>(values[0]), static_cast<int>(values[1]), {}};
    for (unsigned long i = 0; i < values[0] * values[1]; ++i) {
      // Where long has 64 bits the pixel is in the low 32, which the cast keeps.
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
  // nullopt means that the pointer can't be examined, which differs from false, a pointer that
  // shows.
  if (x == nullptr || !XFixesQueryExtension(x, &event, &error)) return std::nullopt;
  XFixesCursorImage* image = XFixesGetCursorImage(x);
  if (image == nullptr) return std::nullopt;
  bool transparent = true;
  for (int i = 0; i < image->width * image->height; ++i) {
    // The top byte is alpha, so a single pixel such as 0xFF000000 makes the answer false.
    transparent = transparent && (image->pixels[i] >> 24) == 0;
  }
  XFree(image);
  return transparent;
}

// The window goes first, as destroying it needs the open connection.
ClientWindow::~ClientWindow() {
  Destroy();
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

// Call it once per object: it overwrites both fields without releasing what they held.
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
  // Makes sure the server knows the window before its id is handed to another process.
  XSync(connection, False);
  return true;
}

void ClientWindow::Resize(int width, int height) {
  if (window_ == 0) return;
  auto* connection = static_cast<Display*>(display_);
  XResizeWindow(connection, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(connection, False);
}

// window_ is 0 before Create and after a Destroy, so repeated calls do nothing. The connection
// stays open until the destructor.
void ClientWindow::Destroy() {
  if (window_ == 0) return;
  auto* connection = static_cast<Display*>(display_);
  XDestroyWindow(connection, window_);
  XSync(connection, False);
  window_ = 0;
}

}  // namespace cloudplane::testing
