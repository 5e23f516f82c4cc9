// RGB PNG files from 0x00RRGGBB pixels, for looking at pictures the tests
// render. Returns false (with `error` set) when the file can't be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cloudplane::testing {

bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& xrgb,
                 std::string& error);

}  // namespace cloudplane::testing
