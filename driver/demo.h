// RunDemo: the whole program on the given platform services.
//
// Obtains the two work blocks, announces and builds the map from the noise
// seed (the program's own, kMapSeed, unless a host asks for another) with
// the program's NoiseSeed (noise_seed.h), switches to mode 13h with the palette, animates
// FrameCounter -1499 to 1551 (or until a key is waiting, which stays
// queued), restores mode 03h.
// Returns the exit code: 0, or 203 after the run-time error report when a
// block can't be obtained.
#pragma once

#include <cstdint>

#include "core/block.h"
#include "display/services.h"
#include "map/build.h"

namespace cloudplane {

inline constexpr std::int32_t kFirstFrame = -1499;
inline constexpr std::int32_t kLastFrame = 1551;
inline constexpr int kFrameCount = kLastFrame - kFirstFrame + 1;
inline constexpr int kRuntimeErrorExit = 203;

struct EyeValues {
  Fixed x;
  Fixed y;
  Fixed height;
};

// The eye for a FrameCounter: a quarter cell along y and a quarter cell
// closer per frame, in 32-bit two's complement.
constexpr EyeValues EyeFor(std::int32_t frameCounter) {
  const std::uint32_t quarter = static_cast<std::uint32_t>(frameCounter) << 14;
  return EyeValues{0, static_cast<Fixed>(quarter), static_cast<Fixed>(26214400u - quarter)};
}

int RunDemo(Services& services, std::uint32_t mapSeed = kMapSeed);

}  // namespace cloudplane
