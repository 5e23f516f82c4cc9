// ChooseUnchanged: what a GIF frame stores for pixels that kept their colour.
//
// Such a pixel may be coded either as the transparent index or as its own
// colour; both decode to the same picture. ChooseUnchanged walks the pixels
// the way giflib's LZW coder does (greedy longest match, table cleared at
// 4,095 codes) and picks, pixel by pixel, the value that lets the current
// string go on, so the coder emits fewer codes.
#pragma once

#include <cstdint>
#include <vector>

namespace cloudplane {

// `pixels` are codes below 2^bits; where `unchanged[i]` is set, pixels[i]
// is the pixel's own colour and may become `transparent`.
void ChooseUnchanged(std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& unchanged,
                     std::uint8_t transparent, int bits);

}  // namespace cloudplane
