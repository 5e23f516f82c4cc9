// The smoothing and bias pass over the whole map, in place.
//
// SmoothMap(map, bias): each cell in increasing offset order becomes the
// floor mean of itself, the next and previous offsets and the cell one row on
// (offsets wrap at 65,536); then bias is added to every cell, clamped to 0-254.
#pragma once

#include <cstdint>

#include "core/block.h"

namespace cloudplane {

void SmoothMap(Block& map, std::int16_t bias);

}  // namespace cloudplane
