// ReadXwd: a screen dump written by `xwd` as plain RGB pixels.
//
// Reads the 100-byte big-endian header and decodes 24- or 32-bit TrueColor
// pixels through the header's masks and byte order, or DirectColor ones
// through the dump's colour map too (xwd reports the root that way while a
// GL window is up). nullopt for anything else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cloudplane::testing {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

std::optional<RgbImage> ReadXwd(const std::string& path);

}  // namespace cloudplane::testing
