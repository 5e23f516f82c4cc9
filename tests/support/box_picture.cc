/*
 * Scales a screen to a picture by exact area averaging, and measures how far two colours differ.
 * BoxPicture asks FitPicture for the rectangle to fill and calls BoxAverage for each pixel in it;
 * pixels outside keep the initial 0, which is black.
 */
#include "tests/support/box_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/services.h"
#include "screen/picture_layout.h"

namespace cloudplane::testing {
namespace {

std::uint32_t BoxAverage(const std::vector<std::uint32_t>& screen, int w, int h, int i, int j) {
  const double x0 = static_cast<double>(i) * kScreenWidth / w;
  const double x1 = static_cast<double>(i + 1) * kScreenWidth / w;
  const double y0 = static_cast<double>(j) * kScreenHeight / h;
  const double y1 = static_cast<double>(j + 1) * kScreenHeight / h;
  double sums[3] = {0, 0, 0};
  // Truncating the start takes in a partly covered first pixel, and the kScreenHeight and
  // kScreenWidth bounds keep a rounded-up far edge from reading past the screen.
  for (int y = static_cast<int>(y0); y < y1 && y < kScreenHeight; ++y) {
    for (int x = static_cast<int>(x0); x < x1 && x < kScreenWidth; ++x) {
      // The overlap of two rectangles. With a 320-wide screen and w = 256, i = 1 covers 1.25 to
      // 2.5, so column 1 weighs 0.75 and column 2 weighs 0.5.
      const double area = (std::min<double>(x1, x + 1) - std::max<double>(x0, x)) *
                          (std::min<double>(y1, y + 1) - std::max<double>(y0, y));
      const std::uint32_t pixel = screen[static_cast<std::size_t>(y * kScreenWidth + x)];
      for (int c = 0; c < 3; ++c) sums[c] += area * static_cast<double>(pixel >> (16 - 8 * c) & 0xFF);
    }
  }
  const double area = (x1 - x0) * (y1 - y0);
  std::uint32_t result = 0;
  for (int c = 0; c < 3; ++c) result |= static_cast<std::uint32_t>(std::lround(sums[c] / area)) << (16 - 8 * c);
  return result;
}

}  // namespace

std::vector<std::uint32_t> BoxPicture(const std::vector<std::uint32_t>& screen, int width, int height) {
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const PictureRect rect = FitPicture(width, height);
  for (int j = 0; j < rect.height; ++j) {
    for (int i = 0; i < rect.width; ++i) {
      picture[static_cast<std::size_t>((rect.y + j) * width + rect.x + i)] =
          BoxAverage(screen, rect.width, rect.height, i, j);
    }
  }
  return picture;
}

int ChannelDifference(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // The bytes become signed before subtracting, since an unsigned difference would wrap when b
    // is larger.
    largest = std::max(largest, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
  }
  return largest;
}

}  // namespace cloudplane::testing
