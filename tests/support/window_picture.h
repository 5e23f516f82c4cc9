// Reading the emulated screen back from a window's picture on an X screen,
// for the window tests of every build (native, and Windows under Wine).
//
// ProgramColours are the program's 256 colours as a window shows them.
// SampleScreen reads 320x200 screen pixels from a screenshot, one at the
// centre of each screen pixel's area of the 4:3 picture at (left, top), far
// enough from the edges of the scaled pixels that linear filtering can't
// have blended a neighbour in. InPlane tells the screen pixels the plane is
// drawn in; MatchingFrame the FrameCounter whose frame the plane area shows
// exactly, if any.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/xwd_image.h"

namespace cloudplane::testing {

std::vector<std::uint32_t> ProgramColours();

std::vector<std::uint32_t> SampleScreen(const RgbImage& image, int left, int top, int width, int height);

bool InPlane(int x, int y);

std::optional<std::int32_t> MatchingFrame(const std::vector<std::uint32_t>& screen);

}  // namespace cloudplane::testing
