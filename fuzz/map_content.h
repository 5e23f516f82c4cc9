// FillMap: the map content a fuzz target runs on, chosen by the input.
//
// The next byte of the input picks the kind; the rest of the input may
// supply the content itself:
//   0  the program's finished map (seed 2)
//   1  the map as the subdivision first sees it: all unset but the preset grid
//   2  that map subdivided (what the smoothing pass receives)
//   3  pseudo-random bytes from a 32-bit seed taken next
//   else the remaining input bytes repeated over the whole block (zeros if none)
#pragma once

#include "core/block.h"
#include "fuzz/fuzz_input.h"

namespace cloudplane::fuzz {

void FillMap(Block& map, FuzzInput& input);

}  // namespace cloudplane::fuzz
