// H.264's levels: the least level whose limits a picture size and rate fit,
// from the standard's table of the largest frame (in 16x16 macroblocks) and
// the most macroblocks a second each level decodes. The option check refuses
// a .mp4 that fits none before the run; the video module declares the level
// this gives, so a player that checks the level can trust it.
//
//   const int level = H264LevelFor(1440, 1080, 70.086);  // 50: level 5.0; 0: none fits
//
// Header-only, so the video module uses the same table.
#pragma once

#include <cstdint>

namespace cloudplane {

struct H264Level {
  int level;  // times ten: 31 is level 3.1
  std::int64_t maxFrameMacroblocks;
  std::int64_t maxMacroblocksPerSecond;
};

inline constexpr H264Level kH264Levels[] = {
    {10, 99, 1485},       {11, 396, 3000},       {12, 396, 6000},       {13, 396, 11880},       {20, 396, 11880},
    {21, 792, 19800},     {22, 1620, 20250},     {30, 1620, 40500},     {31, 3600, 108000},     {32, 5120, 216000},
    {40, 8192, 245760},   {41, 8192, 245760},    {42, 8704, 522240},    {50, 22080, 589824},    {51, 36864, 983040},
    {52, 36864, 2073600}, {60, 139264, 4177920}, {61, 139264, 8355840}, {62, 139264, 16711680},
};

// The macroblocks of one width x height picture.
constexpr std::int64_t H264Macroblocks(int width, int height) {
  return std::int64_t{(width + 15) / 16} * std::int64_t{(height + 15) / 16};
}

// The least level (times ten) that decodes width x height at
// `picturesPerSecond`; 0 when none does.
constexpr int H264LevelFor(int width, int height, double picturesPerSecond) {
  const std::int64_t frame = H264Macroblocks(width, height);
  for (const H264Level& level : kH264Levels) {
    if (frame <= level.maxFrameMacroblocks &&
        static_cast<double>(frame) * picturesPerSecond <= static_cast<double>(level.maxMacroblocksPerSecond)) {
      return level.level;
    }
  }
  return 0;
}

}  // namespace cloudplane
