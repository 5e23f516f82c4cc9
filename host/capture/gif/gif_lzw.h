// CodeLzw: the LZW data of one GIF image, coded here in one pass.
//
// The data is the minimum code size byte, the codes in sub-blocks of up to
// 255 bytes and the empty terminating block, as an image descriptor expects
// them. Each pixel may be coded as either of two values that decode to the
// same picture (an unchanged pixel as its own colour or as the transparent
// entry): `preferred[i]` or `alternative[i]`, the same where the pixel has
// no choice (an empty `alternative`: nowhere). The table is cleared when it
// reaches 4,095 codes.
//
// The coder looks ahead instead of taking the longest string each time. At
// each code it weighs a few candidates: the longest string along the
// preferred values, two shorter prefixes of it, and the longest string that
// switching pixels to their alternatives allows (and its prefix). Each is
// scored by the bits the usual greedy coder would then spend up to 48
// pixels past the longest candidate, with the preferred values and the
// strings it would add to the table; a candidate whose next string would
// not reach as far as the longest one's is dropped unscored. A shorter string or a different choice often adds a
// table entry that pays off a few rows later, which the longest string
// never finds. The result depends only on the arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cloudplane {

// `preferred` and `alternative` are codes below 2^bits (bits 2-8), one per
// pixel. Appends the data to `out`.
void CodeLzw(const std::vector<std::uint8_t>& preferred, const std::vector<std::uint8_t>& alternative, int bits,
             std::string& out);

}  // namespace cloudplane
