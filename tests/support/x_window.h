// Finding and closing top-level windows on an X display, for window tests.
//
// FindWindow looks among the root's children, and inside them (a window
// manager's frames), for a viewable window titled `title`, or `title`, a
// dash and more ("cloudplane — paused"), and gives its id and geometry on the
// screen. WindowTitle reads a window's title (_NET_WM_NAME, else WM_NAME).
// WindowFrame gives the rectangle on the screen of the top-level window a
// window is in: a window manager's frame with its title bar and borders. RequestClose asks
// a window to close the way a window manager's close button does (a
// WM_DELETE_WINDOW message). WindowIcon reads the icon a window gave the
// window manager (_NET_WM_ICON: its side and 0xAARRGGBB pixels).
// PointerHidden tells whether the pointer's current image is wholly
// transparent, as over a window that hides it (XFixes). ResizeWindow resizes
// any client's window, as a client may when no window manager stands in the
// way, and returns once the server has done it. ClientWindow is a
// window that this process owns on a connection of its own, as a
// screensaver's caller owns the window it hands over: black, mapped at a
// place and size, resized and destroyed on request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cloudplane::testing {

struct XWindowInfo {
  unsigned long id;
  int x;
  int y;
  int width;
  int height;
};

std::optional<XWindowInfo> FindWindow(const std::string& display, const std::string& title);

std::optional<std::string> WindowTitle(const std::string& display, unsigned long window);

struct FrameOnScreen {
  int x;
  int y;
  int width;
  int height;
};
std::optional<FrameOnScreen> WindowFrame(const std::string& display, unsigned long window);

bool RequestClose(const std::string& display, unsigned long window);

bool ResizeWindow(const std::string& display, unsigned long window, int width, int height);

struct XIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
std::optional<XIcon> WindowIcon(const std::string& display, unsigned long window);

std::optional<bool> PointerHidden(const std::string& display);

class ClientWindow {
 public:
  ClientWindow() = default;
  ~ClientWindow();
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;

  // False when the display can't be opened.
  bool Create(const std::string& display, int x, int y, int width, int height);
  unsigned long Id() const { return window_; }
  void Resize(int width, int height);
  void Destroy();

 private:
  void* display_ = nullptr;  // the connection's Display
  unsigned long window_ = 0;
};

}  // namespace cloudplane::testing
