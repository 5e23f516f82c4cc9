// The emulated screen through the DAC as window and canvas pixels.
#include "screen/screen_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace cloudplane {
namespace {

// Sets a few pixels and DAC entries, converts the screen to both pixel layouts and checks chosen
// pixels, the last one and the word after it.
TEST(ScreenPixelsTest, VideoMemoryThroughTheDac) {
  VideoMemory video{};
  DacTable dac{};
  dac[1] = {63, 0, 0};
  dac[2] = {0, 32, 63};
  dac[255] = {1, 62, 31};
  video[0] = 1;
  video[319] = 2;
  video[kScreenPixels - 1] = 255;
  video[kScreenPixels] = 1;  // past the screen: not shown
  struct Layout {
    const char* name;
    void (*convert)(const VideoMemory&, const DacTable&, std::uint32_t*);
    std::uint32_t red, black, blue, last;
  };
  // Six-bit levels widen to eight by repeating their top bits: 32 becomes 128 + 2 = 0x82, and 63
  // becomes 0xFF. The rgba words hold red in the lowest byte and an opaque alpha in the highest.
  const Layout kLayouts[] = {
      {"xrgb", ScreenToXrgb, 0xFF0000u, 0x000000u, 0x0082FFu, 0x04FB7Du},
      {"rgba", ScreenToRgba, 0xFF0000FFu, 0xFF000000u, 0xFFFF8200u, 0xFF7DFB04u},
  };
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    // One word longer than the screen, to catch a write past its end.
    std::vector<std::uint32_t> out(kScreenPixels + 1, 0xDEADBEEF);
    layout.convert(video, dac, out.data());
    EXPECT_EQ(out[0], layout.red);
    EXPECT_EQ(out[1], layout.black);
    EXPECT_EQ(out[319], layout.blue);
    EXPECT_EQ(out[kScreenPixels - 1], layout.last);
    EXPECT_EQ(out[kScreenPixels], 0xDEADBEEFu);
  }
}

}  // namespace
}  // namespace cloudplane
