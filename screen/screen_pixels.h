// The emulated mode 13h screen as the hosts take it: IndexedScreen, the
// 320x200 palette indices copied out of video memory (what a recording keeps
// of a frame), and 32-bit pixels for a window texture or a page's canvas.
//
// Both turn the first 320x200 bytes of video memory into one word a pixel
// through the DAC (widened to 8 bits by ExpandDac), row by row, into `out`,
// which holds kScreenPixels words. ScreenToXrgb writes 0x00RRGGBB;
// ScreenToRgba writes 0xFFBBGGRR, the bytes red, green, blue, 255 in memory
// on a little-endian machine, as a canvas's image data holds them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/virtual_pc.h"

namespace cloudplane {

using IndexedScreen = std::array<std::uint8_t, kScreenPixels>;

void ScreenToXrgb(const VideoMemory& video, const DacTable& dac, std::uint32_t* out);

// Raw video's rgb24: three bytes a pixel, red first. `out` holds
// kScreenPixels * 3 bytes and one more, which it may overwrite: each pixel
// is one word from a table of the DAC's colours, stored a word at a time.
inline constexpr std::size_t kRgb24ScreenBytes = std::size_t{kScreenPixels} * 3;
void ScreenToRgb24(const VideoMemory& video, const DacTable& dac, std::uint8_t* out);
void ScreenToRgba(const VideoMemory& video, const DacTable& dac, std::uint32_t* out);

}  // namespace cloudplane
