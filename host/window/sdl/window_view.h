// WindowView: an SDL window the window host draws into, of one of two kinds.
//
// - A window of its own (OpenOwnWindow, own_window.cc): created "cloudplane"
//   and hidden, sized scale x 320 by scale x 240 at the largest scale up to
//   the one asked for that fits the first display's usable area, centred
//   there (PlaceWindow), with the settings' icon; Show() maps it, it goes
//   fullscreen and back, and the mouse pointer is hidden while it is
//   fullscreen. Made larger than its canvas can draw to (no window manager
//   stopped it), it is shrunk back to fit the display and drawn once it has.
// - Another X client's window (OpenForeignWindow, x_window_system.h), a
//   screensaver's or the root window: drawn at whatever size it has and
//   following its resizes; it is never shown, moved, resized or destroyed
//   from here, stays undrawn while larger than its canvas can take, and
//   drawing stops once it is gone (Gone()).
//
// Both draw through a WindowCanvas (window_canvas.h), SDL's memory for the
// window where SDL's renderer would draw on the CPU, else the renderer:
// Draw() puts a 320x200 XRGB screen in it as the 4:3 picture, LockPicture()
// and ShowPicture() a picture of the drawable's size pixel for pixel. Neither ever draws while
// the drawable is larger than its canvas can take. Everything here runs on
// the thread that opened the window.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/window/sdl/window_canvas.h"
#include "host/window/window.h"

namespace cloudplane {

class WindowView {
 public:
  virtual ~WindowView() = default;
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // The scale the window opened at (1 for another client's window).
  virtual int Scale() const = 0;
  virtual void Show() = 0;
  virtual bool Shown() const = 0;
  virtual void ToggleFullscreen() = 0;
  // Whether `event` says the window went away for good.
  virtual bool Gone(const SDL_Event& event) = 0;
  // A window of its own's title, fullscreen state and size as a window;
  // another client's keeps its title and is never fullscreen from here.
  virtual void SetTitle(const char* title) = 0;
  virtual bool Fullscreen() const = 0;
  virtual void WindowedSize(int& width, int& height) const = 0;

  void Draw(const std::uint32_t* screen, bool whole);
  void SetScaling(Scaling scaling) { canvas_->SetScaling(scaling); }
  void SetOverlay(const std::uint32_t* pixels, int width, int height);
  bool PacedByDisplay() const { return canvas_->PacedByDisplay(); }
  std::int64_t Presents() const { return canvas_->Presents(); }
  void DrawableSize(int& width, int& height) const;
  // nullptr when no picture of that size can be drawn now.
  std::uint32_t* LockPicture(int width, int height, std::size_t& strideWords);
  void ShowPicture();
  // The display's refresh rate, or 60 when SDL doesn't know it.
  double DisplayHz() const;

 protected:
  WindowView() = default;
  // Whether a picture may be drawn now. Each kind first asks Fits().
  virtual bool ReadyToDraw() = 0;
  // The drawable's size now, and the largest the canvas takes.
  struct Extent {
    int width = 0;
    int height = 0;
    int maxWidth = 0;
    int maxHeight = 0;
  };
  Extent CanvasExtent() const;
  // Whether the canvas takes a drawable of the size it has now.
  bool Fits() const;
  // The canvas for window_: SDL's memory for it where SDL's renderer would
  // draw on the CPU on X11, else the renderer (drawing on the CPU too when
  // that is all there is).
  bool OpenCanvas(bool rendererOnCpu, std::string& error);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<WindowCanvas> canvas_;
};

// nullptr with the reason in `error` when no window can be opened.
std::unique_ptr<WindowView> OpenOwnWindow(const WindowSettings& settings, std::string& error);

}  // namespace cloudplane
