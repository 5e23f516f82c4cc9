#include "host/terminal/screen_scaler.h"

#include <algorithm>
#include <cmath>

#include "display/services.h"

namespace cloudplane {

ScreenScaler::Filter ScreenScaler::PlanFilter(int sourceSize, int outputSize) {
  Filter filter;
  // One entry more than there are outputs, so first[i + 1] also ends the last output's taps.
  filter.first.push_back(0);
  for (int i = 0; i < outputSize; ++i) {
    // Output pixel i covers source [start, end).
    const double start = static_cast<double>(i) * sourceSize / outputSize;
    const double end = static_cast<double>(i + 1) * sourceSize / outputSize;
    const auto firstTap = filter.taps.size();
    int total = 0;
    for (int s = static_cast<int>(std::floor(start)); s < end && s < sourceSize; ++s) {
      // From 320 to 120 pixels, output 0 covers [0, 2.67): sources 0 and 1 whole and two thirds of
      // source 2, giving weights 96, 96 and 64.
      const double covered = std::min<double>(end, s + 1) - std::max<double>(start, s);
      const auto weight = static_cast<int>(std::lround(covered / (end - start) * 256));
      if (weight <= 0) continue;
      filter.taps.push_back({static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(weight)});
      total += weight;
    }
    // Rounding error to the largest share, so the shares make exactly 256.
    auto largest = std::max_element(filter.taps.begin() + static_cast<std::ptrdiff_t>(firstTap), filter.taps.end(),
                                    [](const Tap& a, const Tap& b) { return a.weight < b.weight; });
    // From 7 to 3 pixels the first shares round to 110, 110 and 37, which make 257, so the first
    // 110 becomes 109.
    largest->weight = static_cast<std::uint16_t>(largest->weight + 256 - total);
    filter.first.push_back(static_cast<std::uint32_t>(filter.taps.size()));
  }
  return filter;
}

void ScreenScaler::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  picture_ = FitPicture(width, height);
  columns_ = PlanFilter(kScreenWidth, picture_.width);
  rows_ = PlanFilter(kScreenHeight, picture_.height);
  across_.assign(static_cast<std::size_t>(kScreenHeight) * static_cast<std::size_t>(picture_.width) * 3, 0);
  const auto nearest = [](int sourceSize, int outputSize) {
    std::vector<std::uint16_t> sources(static_cast<std::size_t>(outputSize));
    for (int i = 0; i < outputSize; ++i) {
      sources[static_cast<std::size_t>(i)] =
          static_cast<std::uint16_t>((2 * static_cast<std::int64_t>(i) + 1) * sourceSize / (2 * outputSize));
    }
    return sources;
  };
  nearestColumns_ = nearest(kScreenWidth, picture_.width);
  nearestRows_ = nearest(kScreenHeight, picture_.height);
}

void ScreenScaler::ScaleNearest(const std::uint32_t* screen, std::uint32_t* out) {
  const auto width = static_cast<std::size_t>(width_);
  std::fill(out, out + width * static_cast<std::size_t>(height_), 0u);
  for (std::size_t j = 0; j < nearestRows_.size(); ++j) {
    const std::uint32_t* row = screen + static_cast<std::size_t>(nearestRows_[j]) * kScreenWidth;
    std::uint32_t* line =
        out + (static_cast<std::size_t>(picture_.y) + j) * width + static_cast<std::size_t>(picture_.x);
    for (std::size_t i = 0; i < nearestColumns_.size(); ++i) line[i] = row[nearestColumns_[i]];
  }
}

void ScreenScaler::Scale(const std::uint32_t* screen, std::uint32_t* out) {
  const auto pictureWidth = static_cast<std::size_t>(picture_.width);
  // Across: each screen row to the picture's columns, 8.8 fixed point.
  for (std::size_t y = 0; y < kScreenHeight; ++y) {
    const std::uint32_t* row = screen + y * kScreenWidth;
    std::uint32_t* sums = across_.data() + y * pictureWidth * 3;
    for (std::size_t i = 0; i < pictureWidth; ++i) {
      std::uint32_t red = 0;
      std::uint32_t green = 0;
      std::uint32_t blue = 0;
      for (std::uint32_t t = columns_.first[i]; t < columns_.first[i + 1]; ++t) {
        const Tap tap = columns_.taps[t];
        const std::uint32_t pixel = row[tap.source];
        // The sums stay unrounded, at most 255 * 256 = 65280, so that rounding happens just once,
        // after the second pass.
        red += (pixel >> 16 & 0xFF) * tap.weight;
        green += (pixel >> 8 & 0xFF) * tap.weight;
        blue += (pixel & 0xFF) * tap.weight;
      }
      sums[3 * i] = red;
      sums[3 * i + 1] = green;
      sums[3 * i + 2] = blue;
    }
  }
  // Down: the rows of sums to the picture's rows; 16.16 rounded to 8 bits.
  std::fill(out, out + static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u);
  for (std::size_t j = 0; j < static_cast<std::size_t>(picture_.height); ++j) {
    std::uint32_t* line = out + (static_cast<std::size_t>(picture_.y) + j) * static_cast<std::size_t>(width_) +
                          static_cast<std::size_t>(picture_.x);
    for (std::size_t i = 0; i < pictureWidth; ++i) {
      // Half of 65536, so the final shift rounds to the nearest value. White gives 255 * 65536 +
      // 32768, which fits 32 bits and shifts down to 255.
      std::uint32_t red = 1u << 15;
      std::uint32_t green = 1u << 15;
      std::uint32_t blue = 1u << 15;
      for (std::uint32_t t = rows_.first[j]; t < rows_.first[j + 1]; ++t) {
        const Tap tap = rows_.taps[t];
        const std::uint32_t* sums = across_.data() + (tap.source * pictureWidth + i) * 3;
        red += sums[0] * tap.weight;
        green += sums[1] * tap.weight;
        blue += sums[2] * tap.weight;
      }
      line[i] = (red >> 16) << 16 | (green >> 16) << 8 | (blue >> 16);
    }
  }
}

}  // namespace cloudplane
