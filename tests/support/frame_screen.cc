/*
 * Renders the plane for one frame counter and turns its palette indices into screen colours.
 * EyeFor supplies the viewpoint, RenderPlane fills an index block from the shared map, and the
 * loop copies the presented rows, shifted right by kPictureLeft.
 */
#include "tests/support/frame_screen.h"

#include "display/palette.h"
#include "display/present.h"
#include "driver/demo.h"
#include "render/plane.h"
#include "screen/dac_colours.h"
#include "tests/support/built_map.h"

namespace cloudplane::testing {

std::vector<std::uint32_t> FrameScreen(std::int32_t frameCounter) {
  const PaletteTable values = PaletteValues();
  static Block frame;
  const EyeValues eye = EyeFor(frameCounter);
  RenderPlane(BuiltMap(), frame, eye.x, eye.y, eye.height);
  std::vector<std::uint32_t> screen(kScreenPixels, 0);
  for (int y = 0; y < kPresentedRows; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const std::size_t index = frame[static_cast<std::uint16_t>(y * kFrameWidth + x)];
      screen[static_cast<std::size_t>(y * kScreenWidth + kPictureLeft + x)] =
          std::uint32_t{Expand6To8(values[3 * index])} << 16 | std::uint32_t{Expand6To8(values[3 * index + 1])} << 8 |
          Expand6To8(values[3 * index + 2]);
    }
  }
  return screen;
}

}  // namespace cloudplane::testing
