// The screen the program shows for a FrameCounter, as 320x200 0x00RRGGBB
// pixels through its palette: the plane's rows in the band, black around.
// Rendered from the built map, for tests that compare what a host showed.
#pragma once

#include <cstdint>
#include <vector>

namespace cloudplane::testing {

std::vector<std::uint32_t> FrameScreen(std::int32_t frameCounter);

}  // namespace cloudplane::testing
