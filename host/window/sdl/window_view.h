// WindowView: the SDL window that shows the emulated screen.
//
// Open() starts SDL's video, creates the window "cloudplane" hidden, sized
// scale x 320 by scale x 240 at the largest scale up to the one asked for
// that fits the first display's usable area, centred there (PlaceWindow),
// with the settings' icon and its renderer; Show() maps it. The mouse
// pointer is hidden while the window is fullscreen. Draw() puts a
// 320x200 XRGB screen in it as a 4:3 picture: nearest-neighbour to a whole
// multiple in an intermediate texture, then linear filtering to the
// letterboxed rectangle of the drawable (in pixels, so HiDPI is sharp). The
// window is never drawn to while it is larger than the renderer's largest
// texture: it is shrunk back to fit the display first.
// OpenForeign() draws into X window `window` of another client instead (0:
// the root window), at whatever size it has; it is never shown, moved or
// destroyed from here, and drawing stops once it is gone.
// LockPicture() and ShowPicture() put a picture of any size in it pixel for
// pixel through a streaming texture of that size, kept while the size stays.
// Everything here runs on the thread that called Open().
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/window/sdl/bare_fullscreen.h"
#include "host/window/window.h"

namespace cloudplane {

class WindowView {
 public:
  // nullptr with SDL's reason in `error` when no window can be opened.
  static std::unique_ptr<WindowView> Open(const WindowSettings& settings, std::string& error);
  static std::unique_ptr<WindowView> OpenForeign(std::uint64_t window, std::string& error);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  int Scale() const { return scale_; }
  void Show();
  bool Shown() const { return shown_; }
  void ToggleFullscreen();
  void Draw(const std::uint32_t* screen);
  void DrawableSize(int& width, int& height) const;
  // nullptr when no texture of that size can be had.
  std::uint32_t* LockPicture(int width, int height, std::size_t& strideWords);
  void ShowPicture();
  // The display's refresh rate, or 60 when SDL doesn't know it.
  double DisplayHz() const;

 private:
  WindowView() = default;
  static bool StartVideo(std::string& error);
  bool StartRenderer(std::string& error);
  bool PrepareIntermediate(int scale);
  void SetIcon(const WindowSettings& settings);
  void ShowPointerUnlessFullscreen();
  // Whether a drawable this size can be drawn to; if not, shrinks the window.
  bool WithinLimits(int width, int height);

  SDL_Window* window_ = nullptr;
  SDL_Window* wakeTarget_ = nullptr;  // a foreign window's stand-in for SDL's wake-ups
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_ = nullptr;
  SDL_Texture* intermediate_ = nullptr;
  int intermediateScale_ = 0;
  SDL_Texture* picture_ = nullptr;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  bool pictureLocked_ = false;
  int scale_ = 1;
  int maxTextureWidth_ = 0;
  int maxTextureHeight_ = 0;
  bool shown_ = false;
  bool foreign_ = false;
  BareFullscreen bareFullscreen_;
};

}  // namespace cloudplane
