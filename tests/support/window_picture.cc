/*
 * Recovers the emulated screen from a screenshot and finds the frame it shows. SampleScreen's
 * colours, row by row, are the layout MatchingFrame expects; that renders each candidate frame
 * afresh and compares it through ProgramColours, with no tolerance.
 */
#include "tests/support/window_picture.h"

#include "display/palette.h"
#include "display/present.h"
#include "driver/demo.h"
#include "render/plane.h"
#include "screen/dac_colours.h"
#include "tests/support/built_map.h"

namespace cloudplane::testing {

std::vector<std::uint32_t> ProgramColours() {
  const PaletteTable values = PaletteValues();
  std::vector<std::uint32_t> colours;
  for (std::size_t i = 0; i < 256; ++i) {
    colours.push_back(std::uint32_t{Expand6To8(values[3 * i])} << 16 |
                      std::uint32_t{Expand6To8(values[3 * i + 1])} << 8 | Expand6To8(values[3 * i + 2]));
  }
  return colours;
}

std::vector<std::uint32_t> SampleScreen(const RgbImage& image, int left, int top, int width, int height) {
  std::vector<std::uint32_t> screen;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Adding 0.5 aims at the middle of a screen pixel: in a picture 960 wide, x = 0 reads column
      // left + 1 and x = 1 column left + 4.
      const int px = left + static_cast<int>((x + 0.5) * width / kScreenWidth);
      const int py = top + static_cast<int>((y + 0.5) * height / kScreenHeight);
      screen.push_back(image.At(px, py));
    }
  }
  return screen;
}

bool InPlane(int x, int y) { return x >= kPictureLeft && x < kPictureLeft + kFrameWidth && y < kPresentedRows; }

std::optional<std::int32_t> MatchingFrame(const std::vector<std::uint32_t>& screen) {
  const std::vector<std::uint32_t> colours = ProgramColours();
  // One buffer serves all calls, so two threads can't search at once.
  static Block frame;
  for (std::int32_t counter = kFirstFrame; counter <= kLastFrame; ++counter) {
    const EyeValues eye = EyeFor(counter);
    RenderPlane(BuiltMap(), frame, eye.x, eye.y, eye.height);
    // The first differing pixel ends both loops, and the lowest matching counter wins.
    bool same = true;
    for (int y = 0; y < kPresentedRows && same; ++y) {
      for (int x = 0; x < kFrameWidth && same; ++x) {
        const std::uint8_t index = frame[static_cast<std::uint16_t>(y * kFrameWidth + x)];
        same = screen[static_cast<std::size_t>(y * kScreenWidth + kPictureLeft + x)] == colours[index];
      }
    }
    if (same) return counter;
  }
  return std::nullopt;
}

}  // namespace cloudplane::testing
