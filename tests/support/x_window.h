// Finding and closing top-level windows on an X display, for window tests.
//
// FindWindow looks among the root's children for a viewable window with the
// given title and gives its id and geometry on the screen. RequestClose asks
// a window to close the way a window manager's close button does (a
// WM_DELETE_WINDOW message).
#pragma once

#include <optional>
#include <string>

namespace cloudplane::testing {

struct XWindowInfo {
  unsigned long id;
  int x;
  int y;
  int width;
  int height;
};

std::optional<XWindowInfo> FindWindow(const std::string& display, const std::string& title);

bool RequestClose(const std::string& display, unsigned long window);

}  // namespace cloudplane::testing
