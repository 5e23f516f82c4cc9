// The emulated mode 13h screen as 32-bit pixels for a window texture or a
// page's canvas.
//
// Both turn the first 320x200 bytes of video memory into one word a pixel
// through the DAC (widened to 8 bits by ExpandDac), row by row, into `out`,
// which holds kScreenPixels words. ScreenToXrgb writes 0x00RRGGBB;
// ScreenToRgba writes 0xFFBBGGRR, the bytes red, green, blue, 255 in memory
// on a little-endian machine, as a canvas's image data holds them.
#pragma once

#include <cstdint>

#include "machine/virtual_pc.h"

namespace cloudplane {

inline constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

void ScreenToXrgb(const VideoMemory& video, const DacTable& dac, std::uint32_t* out);
void ScreenToRgba(const VideoMemory& video, const DacTable& dac, std::uint32_t* out);

}  // namespace cloudplane
