#include "render/plane.h"

#include <bit>
#include <cstring>
#include <utility>

namespace cloudplane {
namespace {

inline void StorePair(std::uint8_t* out, std::uint8_t even, std::uint8_t odd) {
  std::uint16_t word = static_cast<std::uint16_t>(even | odd << 8);
  if constexpr (std::endian::native == std::endian::big) {
    word = static_cast<std::uint16_t>(word << 8 | word >> 8);
  }
  std::memcpy(out, &word, sizeof word);
}

// One row: two independent streams, A for the even pixels and B for the odd
// ones, each advanced by the doubled step before it is read; the 128 pair
// steps are expanded at compile time with no loop counter.
template <std::size_t... Pair>
inline void RenderRow(const Block& map, std::uint8_t* out, std::uint32_t a, std::uint32_t b, std::uint32_t step2,
                      std::index_sequence<Pair...>) {
  ((a += step2, b += step2,
    StorePair(out + 2 * Pair, map[static_cast<std::uint16_t>(a >> 16)], map[static_cast<std::uint16_t>(b >> 16)])),
   ...);
}

}  // namespace

void RenderPlane(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  for (int row = 0; row < kRenderedRows; ++row) {
    const RowSetup setup = SetUpRow(row, eyeX, eyeY, eyeHeight);
    std::uint32_t a = setup.start;
    std::uint32_t b = setup.start + setup.step;
    if (setup.evenHalf) {
      a += 32768u;
    } else {
      b += 32768u;
    }
    RenderRow(map, frame.data() + row * kFrameWidth, a, b, 2 * setup.step, std::make_index_sequence<kFrameWidth / 2>{});
  }
}

}  // namespace cloudplane
