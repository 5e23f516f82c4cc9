// Fuzz target: SubdivideSquare on any corner, any size from 0 to 256 and any
// map content, from any state of the noise generator.
//
// Input: corner (16 bits), size (16 bits, taken modulo 257), the generator's
// state (32 bits), then the map (fuzz/map_content.h). The call must stay inside its
// square (both axes modulo 256, the far edges included), store only 1-254,
// keep the square's corners from size 2 on, and, for a power-of-two size
// whose corners all hold values, leave no cell of the square unset.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/block.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/guarded_block.h"
#include "fuzz/map_content.h"
#include "map/subdivide.h"

namespace cloudplane::fuzz {
namespace {

std::uint16_t CellAt(unsigned x, unsigned y) { return static_cast<std::uint16_t>((y & 0xFF) << 8 | (x & 0xFF)); }

// Whether (x, y) lies in the square of `size` from (x0, y0), both axes wrapping.
bool InSquare(unsigned x, unsigned y, unsigned x0, unsigned y0, unsigned size) {
  return ((x - x0) & 0xFF) <= size && ((y - y0) & 0xFF) <= size;
}

}  // namespace
}  // namespace cloudplane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cloudplane;
  using namespace cloudplane::fuzz;
  static GuardedBlock map;
  static GuardedBlock before;

  FuzzInput input(data, size);
  const std::uint16_t corner = input.Take16();
  const auto side = static_cast<std::uint16_t>(input.Take16() % 257);
  std::uint32_t noiseSeed = input.Take32();
  FillMap(*map, input);
  *before = *map;

  const unsigned x0 = corner & 0xFF;
  const unsigned y0 = corner >> 8;
  const std::uint16_t corners[] = {CellAt(x0, y0), CellAt(x0 + side, y0), CellAt(x0 + side, y0 + side),
                                   CellAt(x0, y0 + side)};
  bool cornersSet = true;
  for (const std::uint16_t cell : corners) cornersSet = cornersSet && (*before)[cell] != kUnsetCell;

  SubdivideSquare(*map, corner, side, noiseSeed);

  for (unsigned y = 0; y < 256; ++y) {
    for (unsigned x = 0; x < 256; ++x) {
      const std::uint8_t now = (*map)[CellAt(x, y)];
      const bool inSquare = side >= 256 || InSquare(x, y, x0, y0, side);
      if (now != (*before)[CellAt(x, y)]) {
        FUZZ_CHECK(inSquare, "size %u from (%u, %u) wrote (%u, %u)", side, x0, y0, x, y);
        FUZZ_CHECK(now >= 1 && now <= 254, "size %u from (%u, %u) stored %u at (%u, %u)", side, x0, y0, now, x, y);
      }
      if (inSquare && side >= 2 && std::has_single_bit(side) && cornersSet) {
        FUZZ_CHECK(now != kUnsetCell, "size %u from (%u, %u) left (%u, %u) unset", side, x0, y0, x, y);
      }
    }
  }
  if (side >= 2) {
    for (const std::uint16_t cell : corners) {
      FUZZ_CHECK((*map)[cell] == (*before)[cell], "size %u from (%u, %u) changed its corner (%u, %u)", side, x0, y0,
                 cell & 0xFFu, cell / 256u);
    }
  }
  return 0;
}
