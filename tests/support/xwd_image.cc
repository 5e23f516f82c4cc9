/*
 * Loads the whole dump into memory, takes the layout from its header, then turns each pixel into
 * 0x00RRGGBB. A pixel is assembled in the dump's byte order, split by the colour masks and, for
 * DirectColor, looked up in the colour map that lies between header and pixels.
 */
#include "tests/support/xwd_image.h"

#include <bit>
#include <fstream>
#include <iterator>

namespace cloudplane::testing {
namespace {

std::uint32_t BigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

// The mask's bits of `pixel`, as an 8-bit component.
std::uint32_t Component(std::uint32_t pixel, std::uint32_t mask) {
  // A zero mask would give a shift of 32, which is undefined for a 32-bit value.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  const std::uint32_t value = (pixel & mask) >> shift;
  // Wide components lose their low bits and narrow ones are filled with zeros: 10-bit 1023 becomes
  // 255, but 5-bit 31 becomes 248.
  return width >= 8 ? value >> (width - 8) : value << (8 - width);
}

}  // namespace

std::optional<RgbImage> ReadXwd(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that can't be opened reads as empty and ends here too. The highest field used, 19, lies
  // in bytes 76 to 79, within the 100.
  if (bytes.size() < 100) return std::nullopt;
  const auto field = [&](int index) { return BigEndian(bytes, static_cast<std::size_t>(index) * 4); };
  const std::uint32_t headerSize = field(0);
  const std::uint32_t format = field(2);  // 2 = ZPixmap
  const std::uint32_t byteOrder = field(7);
  const std::uint32_t bitsPerPixel = field(11);
  const std::uint32_t bytesPerLine = field(12);
  const std::uint32_t visualClass = field(13);  // 4 = TrueColor
  const std::uint32_t masks[3] = {field(14), field(15), field(16)};
  const std::uint32_t colours = field(19);
  RgbImage image;
  image.width = static_cast<int>(field(4));
  image.height = static_cast<int>(field(5));
  const bool direct = visualClass == 5;  // components index the colour map
  // DirectColor needs 256 map entries because a component can be as high as 255.
  if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || (visualClass != 4 && !direct) || image.width <= 0 ||
      (direct && colours < 256)) {
    return std::nullopt;
  }
  const std::size_t unit = bitsPerPixel / 8;
  // Each colour map entry takes 12 bytes: a header of 104 bytes with 256 colours puts the first
  // pixel at 104 + 3072 = 3176.
  const std::size_t start = headerSize + std::size_t{colours} * 12;
  // A dump cut short is refused before any pixel is decoded.
  if (bytes.size() < start + std::size_t{bytesPerLine} * static_cast<std::size_t>(image.height)) return std::nullopt;
  // Entry i of the colour map: pixel (4 bytes), red, green, blue (2 each).
  const std::size_t map = headerSize;
  const auto mapped = [&](std::uint32_t component, int channel) {
    // Takes entry i to stand at position i, without checking its pixel number. Component 2 of
    // green (channel 1) is at map + 24 + 4 + 2.
    const std::size_t at = map + 12 * std::size_t{component} + 4 + 2 * static_cast<std::size_t>(channel);
    return std::uint32_t{bytes[at]};  // the high byte of the 16-bit value
  };
  image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t at =
          start + std::size_t{bytesPerLine} * static_cast<std::size_t>(y) + unit * static_cast<std::size_t>(x);
      std::uint32_t pixel = 0;
      for (std::size_t i = 0; i < unit; ++i) {
        const std::uint32_t byte = bytes[at + i];
        // Bytes 11 22 33 44 (hex) give 0x44332211 when the order is 0 and 0x11223344 otherwise.
        pixel |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (unit - 1 - i));  // 0: LSBFirst
      }
      std::uint32_t rgb[3];
      for (int channel = 0; channel < 3; ++channel) {
        rgb[channel] = Component(pixel, masks[channel]);
        if (direct) rgb[channel] = mapped(rgb[channel], channel);
      }
      image.pixels.push_back(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
    }
  }
  return image;
}

}  // namespace cloudplane::testing
