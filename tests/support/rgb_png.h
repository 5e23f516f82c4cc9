// RGB PNG files from and to 0x00RRGGBB pixels: WriteRgbPng for looking at
// pictures the tests render (false, with `error` set, when the file can't be
// written); ReadRgbPng for the program's own pictures, which must be 8-bit
// RGB with no alpha (nullopt for any other file).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cloudplane::testing {

bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& xrgb,
                 std::string& error);

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> xrgb;
};

std::optional<RgbPicture> ReadRgbPng(const std::string& path);

}  // namespace cloudplane::testing
