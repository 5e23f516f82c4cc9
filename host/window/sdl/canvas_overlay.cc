#include "host/window/sdl/canvas_overlay.h"

#include <algorithm>

namespace cloudplane {

void CanvasOverlay::Set(const std::uint32_t* pixels, int width, int height) {
  if (pixels == nullptr || width <= 0 || height <= 0) {
    pixels_.clear();
    width_ = 0;
    height_ = 0;
    return;
  }
  width_ = width;
  height_ = height;
  pixels_.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

PictureRect CanvasOverlay::Place(int drawableWidth, int drawableHeight) const {
  if (Empty()) return {0, 0, 0, 0};
  const int margin = std::max(4, drawableHeight / 60);
  const int width = std::clamp(drawableWidth - margin, 0, width_);
  const int height = std::clamp(drawableHeight - 2 * margin, 0, height_);
  return {margin, drawableHeight - margin - height, width, height};
}

void CanvasOverlay::BlendInto(std::uint32_t* picture, std::size_t strideWords, int drawableWidth, int drawableHeight,
                              int first, int count) const {
  const PictureRect place = Place(drawableWidth, drawableHeight);
  const int top = std::max(first, place.y);
  const int bottom = std::min(first + count, place.y + place.height);
  for (int y = top; y < bottom; ++y) {
    const std::uint32_t* source = pixels_.data() + static_cast<std::size_t>(y - place.y) * static_cast<std::size_t>(width_);
    std::uint32_t* target = picture + static_cast<std::size_t>(y) * strideWords + static_cast<std::size_t>(place.x);
    for (int x = 0; x < place.width; ++x) {
      const std::uint32_t over = source[x];
      const std::uint32_t alpha = over >> 24;
      if (alpha == 0) continue;
      const std::uint32_t under = target[x];
      std::uint32_t blended = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t a = (over >> shift) & 0xFF;
        const std::uint32_t b = (under >> shift) & 0xFF;
        blended |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
      }
      target[x] = blended;
    }
  }
}

}  // namespace cloudplane
