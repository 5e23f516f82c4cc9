// WindowIcon: the window's icon, the cloud map the run flies under.
//
// Builds the map from `mapSeed` as the program does and shows the whole
// seamless 256x256 tile in the program's colours, each icon pixel the mean
// of a 4x4 patch of cells: kWindowIconSide x kWindowIconSide opaque
// 0xAARRGGBB pixels, row by row, as WindowSettings takes them. Any thread
// may call it at any moment.
#pragma once

#include <cstdint>
#include <vector>

namespace cloudplane {

inline constexpr int kWindowIconSide = 64;

std::vector<std::uint32_t> WindowIcon(std::uint32_t mapSeed);

}  // namespace cloudplane
