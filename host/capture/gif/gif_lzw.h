// CodeLzw: the LZW data of one GIF image, coded here in one pass.
//
// The data is the minimum code size byte, the codes in sub-blocks of up to
// 255 bytes and the empty terminating block, as an image descriptor expects
// them. The coder is the usual greedy one (the longest string in the table,
// the table cleared when it reaches 4,095 codes), with one freedom: a pixel
// whose colour is unchanged may be coded either as the transparent index or
// as its own colour, both decoding to the same picture, and the coder picks,
// pixel by pixel, the value that lets the current string go on longest, so
// it emits fewer codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cloudplane {

// `pixels` are codes below 2^bits (bits 2-8); where `unchanged[i]` is set
// (an empty vector: nowhere), pixels[i] is the pixel's own colour and may be
// coded as `transparent` instead. Appends the data to `out`.
void CodeLzw(const std::vector<std::uint8_t>& pixels, const std::vector<std::uint8_t>& unchanged,
             std::uint8_t transparent, int bits, std::string& out);

}  // namespace cloudplane
