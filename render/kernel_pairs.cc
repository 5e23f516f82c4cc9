// Two streams, A for the even pixels and B for the odd ones, each advanced
// by the doubled step before it is read; the 128 pair steps are expanded at
// compile time and each pair is stored as one little-endian 16-bit word.
#include <bit>
#include <cstring>
#include <utility>

#include "render/kernels.h"
#include "render/plane.h"
#include "render/rows.h"

namespace cloudplane {
namespace {

inline void StorePair(std::uint8_t* out, std::uint8_t even, std::uint8_t odd) {
  auto word = static_cast<std::uint16_t>(even | odd << 8);
  if constexpr (std::endian::native == std::endian::big) {
    word = static_cast<std::uint16_t>(word << 8 | word >> 8);
  }
  std::memcpy(out, &word, sizeof word);
}

template <std::size_t... Pair>
inline void PairSteps(const Block& map, std::uint8_t* out, std::uint32_t a, std::uint32_t b, std::uint32_t step2,
                      std::index_sequence<Pair...>) {
  ((a += step2, b += step2, StorePair(out + 2 * Pair, Sample(map, a), Sample(map, b))), ...);
}

void RowPairs(const Block& map, std::uint8_t* out, const RowSetup& setup) {
  std::uint32_t a = setup.start;
  std::uint32_t b = setup.start + setup.step;
  if (setup.evenHalf) {
    a += kHalfCell;
  } else {
    b += kHalfCell;
  }
  PairSteps(map, out, a, b, 2 * setup.step, std::make_index_sequence<kFrameWidth / 2>{});
}

}  // namespace

void RenderPlanePairs(const Block& map, Block& frame, Fixed eyeX, Fixed eyeY, Fixed eyeHeight) {
  RenderRows<RowPairs>(map, frame, eyeX, eyeY, eyeHeight);
}

}  // namespace cloudplane
