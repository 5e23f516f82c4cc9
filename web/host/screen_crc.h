// ScreenCrc: the CRC-32 of the mode 13h screen, the value the page reports.
//
// Crc32 is the common CRC-32 (reflected polynomial EDB88320h, initial and
// final value FFFFFFFFh; the one zlib's crc32 computes) from a table made at
// compile time, since the browser build has no zlib. ScreenCrc covers the
// 64,000 palette indices of the 320x200 screen, row by row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/virtual_pc.h"

namespace cloudplane {

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count);

std::uint32_t ScreenCrc(const VideoMemory& video);

}  // namespace cloudplane
