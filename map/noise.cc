#include "map/noise.h"

namespace cloudplane {

std::int16_t NextNoise(std::uint32_t& noiseSeed) {
  noiseSeed = (noiseSeed * 16807u) & 0x7FFFFFFFu;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(noiseSeed >> 8));
}

}  // namespace cloudplane
