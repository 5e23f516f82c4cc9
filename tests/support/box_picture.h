// BoxPicture: the 320x200 screen as a 4:3 picture of width x height, the
// plain way: each picture pixel the average of the screen area it covers,
// every screen pixel weighted by the area of it inside, in doubles; black
// around the picture (FitPicture's place). The reference that the terminal's
// scaler and what the terminal shows are held to.
#pragma once

#include <cstdint>
#include <vector>

namespace cloudplane::testing {

std::vector<std::uint32_t> BoxPicture(const std::vector<std::uint32_t>& screen, int width, int height);

// The largest difference of one channel between two 0x00RRGGBB colours.
int ChannelDifference(std::uint32_t a, std::uint32_t b);

}  // namespace cloudplane::testing
