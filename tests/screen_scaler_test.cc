// ScreenScaler against a plain box average of the screen, for pictures
// smaller and larger than the screen, wide and tall.
#include "host/terminal/screen_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/services.h"
#include "screen/picture_layout.h"
#include "tests/support/box_picture.h"

namespace cloudplane {
namespace {

// Builds one repeatable pseudo-random screen, scales it to five output sizes and compares each
// result with a box average made by a separate helper. Pixels outside the fitted picture must be
// exactly zero, while the others may differ a little per channel. A second part scales a screen of
// a single colour, where no difference is tolerated. Resize comes before Picture and Scale, which
// both work from the size it sets.
TEST(ScreenScalerTest, EachPixelIsTheAverageOfTheScreenItCovers) {
  struct Case {
    int width;
    int height;
  };
  const Case kCases[] = {{80, 50}, {160, 100}, {97, 31}, {200, 300}, {700, 500}};
  // A screen of coarse blocks and fine noise, so every shift and weight shows.
  std::vector<std::uint32_t> screen(kScreenPixels);
  std::uint32_t seed = 1;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    // Blocks are 40 pixels wide and 25 rows high. Row 30, column 85 gives 1 * 7 + 2 = 9, and 9 *
    // 0x1F3D5B is 0x1192833, which the mask below cuts to 0x192833.
    const std::uint32_t block = (i / kScreenWidth / 25 * 7 + i % kScreenWidth / 40) * 0x1F3D5B;
    screen[i] = ((seed >> 8) % 3 == 0 ? seed >> 8 : block) & 0xFFFFFF;
  }
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ScreenScaler scaler;
    scaler.Resize(c.width, c.height);
    const PictureRect picture = FitPicture(c.width, c.height);
    ASSERT_EQ(scaler.Picture(), picture);
    // The filler isn't zero, so a pixel outside the picture that Scale leaves unwritten fails the
    // check below.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(c.width * c.height), 0xDEADBEEF);
    scaler.Scale(screen.data(), out.data());
    const std::vector<std::uint32_t> reference = testing::BoxPicture(screen, c.width, c.height);
    int worst = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const auto at = static_cast<std::size_t>(y * c.width + x);
        const bool inside =
            x >= picture.x && x < picture.x + picture.width && y >= picture.y && y < picture.y + picture.height;
        if (!inside) {
          ASSERT_EQ(out[at], 0u) << "outside the picture at " << x << "," << y;
        }
        worst = std::max(worst, testing::ChannelDifference(out[at], reference[at]));
      }
    }
    EXPECT_LE(worst, 3);
  }

  // One colour everywhere stays exactly that colour.
  std::fill(screen.begin(), screen.end(), 0x2D2D9C);
  ScreenScaler scaler;
  scaler.Resize(77, 41);
  std::vector<std::uint32_t> out(77 * 41);
  scaler.Scale(screen.data(), out.data());
  const PictureRect picture = scaler.Picture();
  EXPECT_EQ(out[static_cast<std::size_t>((picture.y + 3) * 77 + picture.x + 5)], 0x2D2D9Cu);
  // A single picture pixel off by one step makes the count fall short of the area.
  EXPECT_EQ(std::count(out.begin(), out.end(), 0x2D2D9Cu), picture.width * picture.height);
}

}  // namespace
}  // namespace cloudplane
