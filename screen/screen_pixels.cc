#include "screen/screen_pixels.h"

#include <array>
#include <cstring>

#include "screen/dac_colours.h"

namespace cloudplane {
namespace {

// Every pixel through a table of the DAC's 256 colours, each packed into a
// word by `pack`.
template <typename Pack>
void ScreenThroughDac(const VideoMemory& video, const DacTable& dac, std::uint32_t* out, Pack pack) {
  const Palette8 palette = ExpandDac(dac);
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = pack(palette[i]);
  for (int i = 0; i < kScreenPixels; ++i) out[i] = colours[video[static_cast<std::size_t>(i)]];
}

}  // namespace

void ScreenToRgb24(const VideoMemory& video, const DacTable& dac, std::uint8_t* out) {
  const Palette8 palette = ExpandDac(dac);
  // Each colour's three bytes at the bottom of a word in memory order, so a
  // word stored at a pixel's place writes its bytes; the next pixel's store
  // overwrites the fourth.
  std::array<std::uint32_t, 256> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::uint8_t bytes[4] = {palette[i].red, palette[i].green, palette[i].blue, 0};
    std::memcpy(&words[i], bytes, sizeof bytes);
  }
  for (int i = 0; i < kScreenPixels; i += 4) {
    std::uint32_t four = 0;
    std::memcpy(&four, video.data() + i, sizeof four);
    for (int k = 0; k < 4; ++k) {
      std::memcpy(out, &words[(four >> (8 * k)) & 0xFF], sizeof(std::uint32_t));
      out += 3;
    }
  }
}

void ScreenToXrgb(const VideoMemory& video, const DacTable& dac, std::uint32_t* out) {
  ScreenThroughDac(video, dac, out,
                   [](Rgb8 c) { return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue; });
}

void ScreenToRgba(const VideoMemory& video, const DacTable& dac, std::uint32_t* out) {
  ScreenThroughDac(video, dac, out, [](Rgb8 c) {
    return 0xFF000000u | std::uint32_t{c.blue} << 16 | std::uint32_t{c.green} << 8 | c.red;
  });
}

}  // namespace cloudplane
