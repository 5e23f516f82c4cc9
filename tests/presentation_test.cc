// The CPU presentation of the screen at a recording's size, against a slow
// and obvious model of what the window's GPU does: the screen scaled up by
// a whole number with nearest neighbour, then sampled bilinearly at each
// output pixel's centre (edges clamped), inside the letterboxed 4:3
// rectangle.
#include "screen/presentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "display/services.h"

namespace cloudplane {
namespace {

std::vector<std::uint32_t> RandomScreen(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> screen(kScreenPixels);
  // Runs of equal pixels, as the program draws, with sharp steps between.
  std::uint32_t colour = 0;
  for (std::uint32_t& pixel : screen) {
    if (random() % 5 == 0) colour = random() & 0xFFFFFFu;
    pixel = colour;
  }
  return screen;
}

// Channel `c` of the model's output pixel (x, y) of the rectangle.
double Model(const std::vector<std::uint32_t>& screen, const PictureRect& rect, int x, int y, int c) {
  const int scale = IntermediateScale(rect.width, rect.height, 0, 0);
  const int wide = kScreenWidth * scale;
  const int high = kScreenHeight * scale;
  const double u = std::clamp((x + 0.5) * wide / rect.width - 0.5, 0.0, wide - 1.0);
  const double v = std::clamp((y + 0.5) * high / rect.height - 0.5, 0.0, high - 1.0);
  const int u0 = static_cast<int>(u);
  const int v0 = static_cast<int>(v);
  const int u1 = std::min(u0 + 1, wide - 1);
  const int v1 = std::min(v0 + 1, high - 1);
  auto at = [&](int iu, int iv) {
    return static_cast<double>((screen[static_cast<std::size_t>(iv / scale * kScreenWidth + iu / scale)] >> (8 * c)) &
                               0xFF);
  };
  const double fu = u - u0;
  const double fv = v - v0;
  return (at(u0, v0) * (1 - fu) + at(u1, v0) * fu) * (1 - fv) + (at(u0, v1) * (1 - fu) + at(u1, v1) * fu) * fv;
}

TEST(PresentationTest, MatchesTheModelWithinARoundingStep) {
  struct Case {
    int width;
    int height;
    PictureRect picture;
  };
  const Case kCases[] = {
      {320, 240, {0, 0, 320, 240}},        // 2x, then down
      {640, 480, {0, 0, 640, 480}},        // whole multiples of 320x240
      {1440, 1080, {0, 0, 1440, 1080}},    // the video default: 6x then down
      {1920, 1080, {240, 0, 1440, 1080}},  // pillarboxed
      {333, 777, {0, 263, 333, 250}},      // letterboxed, odd
  };
  const std::vector<std::uint32_t> screen = RandomScreen(3);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Presentation presentation(c.width, c.height);
    EXPECT_EQ(presentation.Picture(), c.picture);
    std::vector<std::uint32_t> out(presentation.Pixels(), 0xDEADBEEF);
    presentation.Present(screen.data(), out.data());
    double worst = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint32_t got = out[static_cast<std::size_t>(y * c.width + x)];
        const bool inside = x >= c.picture.x && x < c.picture.x + c.picture.width && y >= c.picture.y &&
                            y < c.picture.y + c.picture.height;
        if (!inside) {
          ASSERT_EQ(got, 0u) << "bar pixel (" << x << ", " << y << ")";
          continue;
        }
        for (int channel = 0; channel < 3; ++channel) {
          const double want = Model(screen, c.picture, x - c.picture.x, y - c.picture.y, channel);
          worst = std::max(worst, std::abs(static_cast<double>((got >> (8 * channel)) & 0xFF) - want));
        }
        ASSERT_EQ(got >> 24, 0u);
      }
    }
    // 8-bit weights and a rounding after each pass.
    EXPECT_LE(worst, 2.0);
  }
}

// The bare screen is the screen; a screen of one colour stays that colour
// up to the edges (no darkening where the filter meets them).
TEST(PresentationTest, BareScreenAndFlatColour) {
  const std::vector<std::uint32_t> screen = RandomScreen(5);
  const Presentation bare(kScreenWidth, kScreenHeight);
  EXPECT_TRUE(bare.Bare());
  std::vector<std::uint32_t> out(bare.Pixels());
  bare.Present(screen.data(), out.data());
  EXPECT_TRUE(out == screen);

  const std::vector<std::uint32_t> flat(kScreenPixels, 0x00C08040);
  const Presentation presentation(1000, 750);
  std::vector<std::uint32_t> picture(presentation.Pixels());
  presentation.Present(flat.data(), picture.data());
  EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](std::uint32_t p) { return p == 0x00C08040; }));
}

// Into rows further apart than the picture is wide (a window's memory): the
// same picture row for row, bars included, and nothing written past a row's
// end.
TEST(PresentationTest, RowsAStrideApart) {
  const std::vector<std::uint32_t> screen = RandomScreen(7);
  for (const auto& [width, height] : {std::pair{333, 777}, {1920, 1080}, {kScreenWidth, kScreenHeight}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const Presentation presentation(width, height);
    std::vector<std::uint32_t> packed(presentation.Pixels());
    presentation.Present(screen.data(), packed.data());
    const std::size_t stride = static_cast<std::size_t>(width) + 13;
    std::vector<std::uint32_t> spaced(stride * static_cast<std::size_t>(height), 0xDEADBEEF);
    presentation.Present(screen.data(), spaced.data(), stride);
    for (int y = 0; y < height; ++y) {
      const auto row = spaced.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * stride);
      ASSERT_TRUE(std::equal(row, row + width, packed.begin() + static_cast<std::ptrdiff_t>(y) * width)) << y;
      ASSERT_TRUE(std::all_of(row + width, row + static_cast<std::ptrdiff_t>(stride),
                              [](std::uint32_t p) { return p == 0xDEADBEEF; }))
          << y;
    }
  }
}

// Big pixels keep sharp edges: at 1440x1080 each screen pixel is 4.5 output
// pixels wide, and a step between two that falls inside an output pixel
// gives that one pixel their mean, and no other.
TEST(PresentationTest, EdgesAreSoftenedOverOnePixelOnly) {
  std::vector<std::uint32_t> screen(kScreenPixels, 0);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 161; x < kScreenWidth; ++x) screen[static_cast<std::size_t>(y * kScreenWidth + x)] = 0xFFFFFF;
  }
  const Presentation presentation(1440, 1080);
  std::vector<std::uint32_t> picture(presentation.Pixels());
  presentation.Present(screen.data(), picture.data());
  // Column 161 starts at 161 x 4.5 = 724.5: output pixel 724 is half and half.
  for (int x = 0; x < 1440; ++x) {
    const std::uint32_t p = picture[static_cast<std::size_t>(540 * 1440 + x)];
    const std::uint32_t expected = x < 724 ? 0 : x > 724 ? 0xFFFFFF : 0x808080;
    EXPECT_EQ(p, expected) << x;
  }
}

// A window redraws only the rows that changed: after a change in screen
// rows first..last, PresentRows over the old picture gives exactly the
// picture Present makes of the new screen, and writes no row outside the
// ones it names (in either scaling, bare too).
TEST(PresentationTest, ChangedRowsOnlyGiveTheWholePicture) {
  const std::vector<std::uint32_t> before = RandomScreen(11);
  struct Case {
    const char* name;
    int width;
    int height;
    Scaling scaling;
    int first;
    int last;
  };
  const Case kCases[] = {
      {"the band, smooth", 1920, 1080, Scaling::kSmooth, 0, 95},
      {"one row in the middle", 1440, 1080, Scaling::kSmooth, 100, 100},
      {"the last row", 1000, 750, Scaling::kSmooth, 199, 199},
      {"integer", 1920, 1080, Scaling::kInteger, 40, 60},
      {"bare", kScreenWidth, kScreenHeight, Scaling::kSmooth, 5, 9},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> after = before;
    const std::vector<std::uint32_t> fresh = RandomScreen(12);
    std::copy(fresh.begin() + c.first * kScreenWidth, fresh.begin() + (c.last + 1) * kScreenWidth,
              after.begin() + c.first * kScreenWidth);
    const Presentation presentation(c.width, c.height, c.scaling);
    std::vector<std::uint32_t> expected(presentation.Pixels());
    presentation.Present(after.data(), expected.data());
    std::vector<std::uint32_t> picture(presentation.Pixels());
    presentation.Present(before.data(), picture.data());
    const std::vector<std::uint32_t> old = picture;
    const Presentation::LineSpan lines =
        presentation.PresentRows(after.data(), picture.data(), static_cast<std::size_t>(c.width), c.first, c.last);
    EXPECT_TRUE(picture == expected);
    for (int y = 0; y < c.height; ++y) {
      if (y >= lines.first && y < lines.first + lines.count) continue;
      const auto row = static_cast<std::ptrdiff_t>(y) * c.width;
      ASSERT_TRUE(std::equal(picture.begin() + row, picture.begin() + row + c.width, old.begin() + row)) << y;
    }
  }
}

// Integer scaling: every screen pixel a block of whole output pixels, in the
// rectangle IntegerPicture gives, nothing blended, black around.
TEST(PresentationTest, IntegerScalingRepeatsEachPixel) {
  const std::vector<std::uint32_t> screen = RandomScreen(13);
  for (const auto& [width, height] : {std::pair{1600, 1200}, {1920, 1080}, {1280, 1000}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const IntegerFit fit = IntegerPicture(width, height);
    const Presentation presentation(width, height, Scaling::kInteger);
    EXPECT_EQ(presentation.Picture(), fit.rect);
    std::vector<std::uint32_t> picture(presentation.Pixels());
    presentation.Present(screen.data(), picture.data());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int u = x - fit.rect.x;
        const int v = y - fit.rect.y;
        const bool inside = u >= 0 && v >= 0 && u < fit.rect.width && v < fit.rect.height;
        const std::uint32_t wanted =
            inside ? screen[static_cast<std::size_t>(v / fit.down * kScreenWidth + u / fit.across)] : 0;
        ASSERT_EQ(picture[static_cast<std::size_t>(y * width + x)], wanted) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace cloudplane
