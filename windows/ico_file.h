// IcoFile: a Windows icon file (.ico) holding one picture in several sizes.
//
// Each IconImage is one entry of `side` x `side` pixels (1 ... 256) with its
// data in one of the two forms Windows reads: a whole PNG file (Windows
// Vista on; the usual form of the 256 one), or a bitmap made by IconBitmap
// (any version; the small sizes). IcoFile lays out the header, the directory
// and the data, in the order given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cloudplane {

struct IconImage {
  int side = 0;
  std::string data;
};

// The bitmap form of an entry: a BITMAPINFOHEADER, the 32-bit BGRA pixels
// bottom row first, then the 1-bit AND mask (all clear: the alpha channel
// decides). `pixels` are side x side 0xAARRGGBB values, top row first.
std::string IconBitmap(int side, const std::vector<std::uint32_t>& pixels);

std::string IcoFile(const std::vector<IconImage>& images);

}  // namespace cloudplane
