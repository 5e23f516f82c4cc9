// ScreenScaler: the 320x200 screen as a 4:3 picture of any size, box-filtered.
//
// Resize() plans a picture of width x height pixels: the largest 4:3
// rectangle that fits, centred (FitPicture), black around it. Scale() then
// fills those pixels from a 320x200 screen of 0x00RRGGBB pixels, each output
// pixel the average of the screen area it covers (weighted by the share of
// each screen pixel inside it), so a small picture keeps the plane's shading
// calm instead of picking scattered pixels. A colour that fills an area stays
// exactly that colour; black stays black. ScaleNearest() fills them with
// the screen pixel under each pixel's centre instead, for pictures in real
// pixels: sharp, and only the screen's own colours. Neither allocates.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/picture_layout.h"

namespace cloudplane {

class ScreenScaler {
 public:
  void Resize(int width, int height);
  void Scale(const std::uint32_t* screen, std::uint32_t* out);
  void ScaleNearest(const std::uint32_t* screen, std::uint32_t* out);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const PictureRect& Picture() const { return picture_; }

 private:
  // One source pixel's share of an output pixel, out of 256 in all.
  struct Tap {
    std::uint16_t source;
    std::uint16_t weight;
  };
  struct Filter {
    std::vector<std::uint32_t> first;  // output i uses taps[first[i]] to taps[first[i + 1]]
    std::vector<Tap> taps;
  };
  static Filter PlanFilter(int sourceSize, int outputSize);

  int width_ = 0;
  int height_ = 0;
  PictureRect picture_{0, 0, 0, 0};
  Filter columns_;
  Filter rows_;
  // Each screen row filtered across: 3 sums a picture column.
  std::vector<std::uint32_t> across_;
  // The screen column under each picture column, the row under each row.
  std::vector<std::uint16_t> nearestColumns_;
  std::vector<std::uint16_t> nearestRows_;
};

}  // namespace cloudplane
