// CanvasOverlay: the picture a window lays over what it shows (the keys, a
// notice), kept by a canvas (window_canvas.h) and blended by it into the
// pixels it puts on the screen, so it is only ever on the screen.
//
// Set() copies width x height 0xAARRGGBB pixels (alpha not premultiplied),
// Clear() takes it away. Place() says where it lies on a drawable: at its
// bottom left corner, a small margin in, clipped to it (below the band of
// the exact view and of the remastered view's 4:3 framing, where they are
// black). BlendInto() blends the
// overlay's part in rows [first, first + count) of a 0x00RRGGBB picture of
// the drawable's size into it.
//
//   overlay.Set(pixels, width, height);
//   overlay.BlendInto(surface, strideWords, drawableWidth, drawableHeight, 0, drawableHeight);
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/picture_layout.h"

namespace cloudplane {

class CanvasOverlay {
 public:
  void Set(const std::uint32_t* pixels, int width, int height);
  void Clear() { Set(nullptr, 0, 0); }
  bool Empty() const { return pixels_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::uint32_t* Pixels() const { return pixels_.data(); }

  // The overlay's rectangle on a drawable (empty when nothing shows).
  PictureRect Place(int drawableWidth, int drawableHeight) const;
  void BlendInto(std::uint32_t* picture, std::size_t strideWords, int drawableWidth, int drawableHeight, int first,
                 int count) const;

 private:
  std::vector<std::uint32_t> pixels_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace cloudplane
