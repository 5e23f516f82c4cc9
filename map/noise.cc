/*
 * Steps one shared state; a zero seed stays zero and yields only zeros.
 */
#include "map/noise.h"

namespace cloudplane {

std::uint32_t NoiseSeed = 0;

std::int16_t NextNoise() {
  NoiseSeed = (NoiseSeed * 16807u) & 0x7FFFFFFFu;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(NoiseSeed >> 8));
}

}  // namespace cloudplane
