// SixelPalette: at most 256 colours for sixel pictures that have more (the
// remastered view), chosen once and kept, so that the picture's colours hold
// still from frame to frame instead of shimmering.
//
// Choose() picks the palette from a picture: the colours, at 5 bits a
// channel, cut at the median of their widest channel into 256 boxes of
// about equal count (median cut), each box's mean colour an entry. Reduce()
// then replaces each pixel of a picture by the entry nearest its 5-bit
// colour (a table of 32x32x32 cells, each made once, when Choose() runs).
// A picture of the same flight's colours keeps within a few levels of its
// own; Chosen() tells whether a palette has been picked.
//
//   if (!palette.Chosen()) palette.Choose(pixels, count);
//   palette.Reduce(pixels, count);
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cloudplane {

class SixelPalette {
 public:
  static constexpr int kEntries = 256;

  bool Chosen() const { return !entries_.empty(); }
  void Choose(const std::uint32_t* pixels, std::size_t count);
  void Reduce(std::uint32_t* pixels, std::size_t count) const;
  const std::vector<std::uint32_t>& Entries() const { return entries_; }

 private:
  std::vector<std::uint32_t> entries_;  // 0x00RRGGBB
  std::vector<std::uint8_t> nearest_;   // for each 5-bit colour, its entry
};

}  // namespace cloudplane
