#include "map/smooth.h"

namespace cloudplane {

void SmoothMap(Block& map, std::int16_t bias) {
  std::uint16_t o = 0;
  do {
    const unsigned sum = map[o] + map[static_cast<std::uint16_t>(o + 1)] + map[static_cast<std::uint16_t>(o - 1)] +
                         map[static_cast<std::uint16_t>(o + 256)];
    map[o] = static_cast<std::uint8_t>(sum >> 2);
    // The 16-bit offset wraps to 0 after the last cell.
    // cppcheck-suppress knownConditionTrueFalse
  } while (++o != 0);

  do {
    int v = map[o] + bias;
    if (v < 0) v = 0;
    if (v > 254) v = 254;
    map[o] = static_cast<std::uint8_t>(v);
    // cppcheck-suppress knownConditionTrueFalse
  } while (++o != 0);
}

}  // namespace cloudplane
