// PresentFrame: the rendered frame onto the mode 13h screen.
//
// Copies `rows` rows of 256 bytes from the frame (row k at k * 256) to video
// memory at 32 + k * 320: screen rows 0 to rows-1, columns 32-287.
#pragma once

#include <cstdint>

#include "core/block.h"
#include "display/services.h"

namespace cloudplane {

inline constexpr int kPresentedRows = 96;
inline constexpr int kPictureLeft = 32;

void PresentFrame(const Block& frame, std::uint16_t rows, Services& services);

}  // namespace cloudplane
