// The emulated mode 13h screen as 32-bit pixels for a window texture.
//
// ScreenToXrgb turns the first 320x200 bytes of video memory into 0x00RRGGBB
// words through the DAC (widened to 8 bits by ExpandDac), row by
// row, into `out`, which holds kScreenPixels words.
#pragma once

#include <cstdint>

#include "machine/virtual_pc.h"

namespace cloudplane {

inline constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

void ScreenToXrgb(const VideoMemory& video, const DacTable& dac, std::uint32_t* out);

}  // namespace cloudplane
