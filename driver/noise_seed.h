// NoiseSeed: the program-wide state of the map's noise generator
// (map/noise.h). The driver's map build starts it at the run's seed, and only
// NextNoise changes it. It is the program's own: the driver and the tests
// that look at the program's state include this; every other map build keeps
// a state of its own (BuildMapFromSeed, map/build.h).
#pragma once

#include <cstdint>

namespace cloudplane {

// A declaration: the definition (driver/demo.cc) is constant-initialized.
extern std::uint32_t NoiseSeed;  // NOLINT(bugprone-dynamic-static-initializers)

}  // namespace cloudplane
