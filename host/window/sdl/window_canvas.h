// WindowCanvas: how pictures get into an SDL window, of either kind.
//
// A canvas draws the exact view (Draw: a 320x200 screen of 0x00RRGGBB pixels
// as the 4:3 picture, nearest-neighbour to a whole multiple, then linear
// filtering to the letterboxed rectangle; or, with Scaling::kInteger, by
// whole numbers only) and takes the remastered view's
// pictures pixel for pixel (LockPicture, then ShowPicture, from the
// drawable's top left corner), at the drawable's size in pixels. Limits()
// gives the largest drawable it can draw to; the window (WindowView) never
// asks it to draw while the drawable is larger. SetOverlay's picture is laid
// over the bottom left corner of every picture shown from then on. Presents()
// counts the pictures put on the screen; PacedByDisplay() tells whether a
// present waits for the display's refresh. There are two:
//
// - the window's memory (OpenMemoryCanvas): every picture is drawn by the
//   program itself (the screen through Presentation, as recordings are) into
//   the memory SDL keeps for the window at the size SDL holds for it, which
//   changes only when the window's thread handles a resize; SDL then puts
//   it on the screen, the exact view only the rows that changed since the
//   screen before (Draw without `whole`). Its limits are the program's own
//   (the largest picture it presents). This is the canvas on X11 when the
//   renderer draws on the CPU (RendererDrawsOnCpu): there a GL renderer
//   draws at the size the X server reports at that moment, which another
//   client may change at any time, even between the size check and the
//   draw; and scaling on the CPU costs a software GL far more than the
//   program's own Presentation does.
// - SDL's renderer (OpenRendererCanvas): on a GPU the GPU scales the screen,
//   through an intermediate texture; a software renderer (where the window
//   system has no memory of SDL's to draw in) gets the picture drawn by
//   Presentation and copies it one to one. The remastered pictures go
//   through a streaming texture kept while the size stays; presents wait for
//   vsync where the renderer can. Its limits are the renderer's largest
//   texture.
//
// Everything here runs on the window's thread. The memory canvas's
// destructor calls nothing in SDL (a foreign window may be gone).
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "screen/picture_layout.h"

namespace cloudplane {

class WindowCanvas {
 public:
  virtual ~WindowCanvas() = default;

  virtual void DrawableSize(int& width, int& height) const = 0;
  virtual void Limits(int& maxWidth, int& maxHeight) const = 0;
  virtual void Draw(const std::uint32_t* screen, bool whole) = 0;
  virtual void SetScaling(Scaling scaling) = 0;
  // nullptr when no picture of that size can be had.
  virtual std::uint32_t* LockPicture(int width, int height, std::size_t& strideWords) = 0;
  virtual void ShowPicture() = 0;
  virtual void SetOverlay(const std::uint32_t* pixels, int width, int height) = 0;
  virtual bool PacedByDisplay() const = 0;
  virtual std::int64_t Presents() const = 0;
};

// Whether SDL's renderer for a window here would draw on the CPU: SDL's
// software renderer, or a GL one on Mesa's llvmpipe, softpipe or swrast.
// Asked once, of a hidden window of its own.
bool RendererDrawsOnCpu();

std::unique_ptr<WindowCanvas> OpenMemoryCanvas(SDL_Window* window);
// nullptr with SDL's reason in `error` when no renderer can be had.
std::unique_ptr<WindowCanvas> OpenRendererCanvas(SDL_Window* window, bool onCpu, std::string& error);

}  // namespace cloudplane
