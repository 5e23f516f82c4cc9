// ExportMap: the finished 256x256 map (NoiseSeed 2) as an indexed PNG with
// the program's palette, a tile that repeats without a seam. Written
// completely or not at all; false with a one-line reason on failure.
#pragma once

#include <string>

namespace cloudplane {

bool ExportMap(const std::string& path, std::string& error);

}  // namespace cloudplane
