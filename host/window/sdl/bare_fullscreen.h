// Fullscreen on an X server without a window manager.
//
// SDL asks for fullscreen the way desktops understand (_NET_WM_STATE), and
// then takes the window for the display's size; on a bare X server nobody
// answers, so the X window keeps its size while the picture is drawn for the
// whole display, and only a part of it shows. CoverDisplay(window) does what
// a window manager would have: when none runs (the root window names no
// _NET_SUPPORTING_WM_CHECK), it moves and resizes the X window over its
// display and keeps the window's own place; Uncover(window) puts it back
// there after fullscreen ends. Both do nothing under a window manager, on
// another video driver, and where the window system has no X (their X form
// is in x11/, the other in without_x11.cc). Use them beside each
// SDL_SetWindowFullscreen:
//
//   SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
//   cover.Cover(window);
//   ...
//   SDL_SetWindowFullscreen(window, 0);
//   cover.Uncover(window);
#pragma once

#include <SDL2/SDL.h>

namespace cloudplane {

class BareFullscreen {
 public:
  void Cover(SDL_Window* window);
  void Uncover(SDL_Window* window);

 private:
  bool covered_ = false;
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace cloudplane
