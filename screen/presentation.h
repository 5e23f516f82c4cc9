// Presentation: the 320x200 screen as the window presents it, on the CPU,
// for recordings and for windows drawn in their own memory, at any size.
//
// The picture is the largest 4:3 rectangle that fits width x height, centred
// with black bars (FitPicture); the screen is scaled to it the way the
// window's GPU does: each emulated pixel first by a whole number with nearest
// neighbour (IntermediateScale), then linearly filtered to the rectangle, so
// the big pixels keep sharp edges, softened over at most one output pixel.
// The filter samples the intermediate picture at each output pixel's centre
// with 8-bit weights and clamps at its edges; both passes are folded into one
// table of source positions and weights per column and per row, computed
// once. A picture is then each screen row filtered across (a gather and a
// blend of bytes), and each output row a copy of one such row or a blend of
// two, rounded to 8 bits after each pass.
// A size of exactly 320x200 is the bare screen, copied as it is. With
// Scaling::kInteger the picture is IntegerPicture's instead, each screen
// pixel a whole number of output pixels wide and tall, nothing filtered (a
// size smaller than the screen is still scaled smoothly).
//
// PresentRows() draws only what the screen rows `first` to `last` reach and
// says which output rows it wrote: a window whose picture is already there
// redraws just the rows that changed (the program's band), bars untouched.
//
//   const Presentation presentation(1440, 1080);
//   std::vector<std::uint32_t> picture(presentation.Pixels());
//   presentation.Present(screenXrgb, picture.data());  // 320x200 0x00RRGGBB in
//
// Integer arithmetic throughout: the same screen gives the same picture on
// every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/picture_layout.h"

namespace cloudplane {

inline constexpr int kMinPresentedWidth = 320;
inline constexpr int kMinPresentedHeight = 240;
inline constexpr int kMaxPresentedWidth = 7680;
inline constexpr int kMaxPresentedHeight = 5760;

class Presentation {
 public:
  Presentation(int width, int height, Scaling scaling = Scaling::kSmooth);

  Scaling ScalingMode() const { return scaling_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t Pixels() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
  bool Bare() const { return bare_; }
  // Where the 4:3 picture lies in the output (the whole output when bare).
  const PictureRect& Picture() const { return picture_; }

  // `screen` is 320x200 0x00RRGGBB words (ScreenToXrgb); `out` gets
  // Width() x Height() of them, rows packed or `strideWords` apart. Uses the
  // object's scratch rows: one Present() at a time per object.
  void Present(const std::uint32_t* screen, std::uint32_t* out) const { Present(screen, out, Width()); }
  void Present(const std::uint32_t* screen, std::uint32_t* out, std::size_t strideWords) const;

  // Output rows [first, first + count).
  struct LineSpan {
    int first;
    int count;
  };
  // `first` to `last`: the screen rows that changed, 0 to 199.
  LineSpan PresentRows(const std::uint32_t* screen, std::uint32_t* out, std::size_t strideWords, int first,
                   int last) const;

  // One column's or row's source: the screen pixel `first` weighted by
  // 256 - weight, and the next one by `weight` (0: `first` alone).
  struct Tap {
    std::uint16_t first;
    std::uint16_t weight;
  };
  const std::vector<Tap>& Columns() const { return columns_; }
  const std::vector<Tap>& Rows() const { return rows_; }

 private:
  void PresentLines(const std::uint32_t* screen, std::uint32_t* out, std::size_t strideWords, std::size_t firstLine,
                    std::size_t endLine) const;
  void ScaleRow(const std::uint32_t* source, std::uint32_t* row) const;
  static void Blend(const std::uint8_t* a, const std::uint8_t* b, const std::uint16_t* weights, std::size_t count,
                    std::uint32_t* out);

  int width_;
  int height_;
  Scaling scaling_;
  bool bare_;
  PictureRect picture_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<std::uint16_t> columnWeights_;  // each column's weight, once per byte
  // Scratch for Present().
  mutable std::vector<std::uint16_t> rowWeights_;
  mutable std::vector<std::uint32_t> upper_;
  mutable std::vector<std::uint32_t> lower_;
  mutable std::vector<std::uint32_t> next_;
};

}  // namespace cloudplane
