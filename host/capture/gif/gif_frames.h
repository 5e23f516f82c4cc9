// GIF pieces for a recording of the screen, written here byte by byte (the
// LZW coder is gif_lzw.h): the bare 320x200 screen, or the screen scaled
// into a larger picture (ScaledGifScreen) by whole rows and columns.
//
// A recording is GifHeader(colours), then for each kept screen in order its
// GifControl (delay, transparency) and its GifImage (no previous screen for
// the first), then kGifTrailer. A GifImage depends only on its arguments, so
// images can be coded on any thread in any order and concatenated
// afterwards; the control block, which holds the image's delay, is written
// once the next kept screen is known.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/dac_colours.h"
#include "screen/screen_pixels.h"

namespace cloudplane {

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;  // 0: nothing changed
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// An indexed picture: width x height palette indices, rows packed (the
// bare screen is one, 320x200).
struct IndexedPicture {
  const std::uint8_t* pixels = nullptr;
  int width = kScreenWidth;
  int height = kScreenHeight;
};
inline IndexedPicture PictureOf(const IndexedScreen& screen) { return {screen.data(), kScreenWidth, kScreenHeight}; }

// The smallest rectangle holding every pixel that differs.
ScreenRect ChangedRect(const IndexedPicture& previous, const IndexedPicture& current);

// The screen in a width x height picture, the way the window presents it
// but with nearest-neighbour rows and columns only (a GIF has one palette,
// so no pixel can be a blend): the largest 4:3 rectangle that fits, each of
// its pixels the screen pixel it falls in, and palette index 0 (black)
// around it. 320x200 is the bare screen as it is.
class ScaledGifScreen {
 public:
  ScaledGifScreen(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t Pixels() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
  // `out` gets Pixels() indices.
  void Scale(const std::uint8_t* screen, std::uint8_t* out) const;

 private:
  int width_;
  int height_;
  std::vector<int> columns_;  // each output column's screen column, -1 outside
  std::vector<int> rows_;     // each output row's screen row, -1 outside
};

// The GIF's colour table: each colour of the palette once (the program's 256
// entries hold 45 colours: its 128 drawn entries, and black for the rest),
// in the order of their first entries, then one entry more that marks
// unchanged pixels as transparent, the table padded with black to a power
// of two. So codes start at few bits (7 for the program's palette) and
// every pixel keeps its exact colour. With 256 distinct colours there is no
// spare entry and frames are opaque.
struct GifColours {
  std::vector<Rgb8> table;
  std::array<std::uint8_t, 256> codeOf{};  // palette index -> its colour's entry
  int transparent = -1;                    // the spare entry, -1 if none
  int bitsPerCode = 8;                     // log2 of the table's size
};

GifColours GifColoursFor(const Palette8& palette);

inline constexpr int kGifMinimumDelay = 2;  // centiseconds; viewers slow shorter delays down
inline constexpr char kGifTrailer = ';';

// "GIF89a", the width x height logical screen with the global colour
// table, and the looping extension (repeat forever).
std::string GifHeader(const GifColours& colours, int width = kScreenWidth, int height = kScreenHeight);

// One coded screen: image descriptor and LZW data.
struct GifImage {
  std::string bytes;
  int transparent = -1;  // the entry it codes as "unchanged", -1 if none
};

// The graphic control extension before an image: its delay in centiseconds,
// do not dispose, and the image's transparent entry (-1: none).
std::string GifControl(int delayCentiseconds, int transparent);

// The first screen (previous == nullptr) whole; later ones the changed
// rectangle, its codes starting at the fewest bits that hold its changed
// pixels' entries and a transparent one (so often 6 rather than 7 for the
// program's palette). The transparent entry is one that no changed pixel
// needs, preferably the colour most unchanged pixels have. Each unchanged
// pixel may be coded as its colour or as transparent: CodeLzw chooses,
// from a first choice made run by run (short runs of unchanged pixels keep
// their colours, long ones go transparent).
GifImage CodeGifImage(const GifColours& colours, const IndexedPicture* previous, const IndexedPicture& current);

// The same for bare screens.
inline ScreenRect ChangedRect(const IndexedScreen& previous, const IndexedScreen& current) {
  return ChangedRect(PictureOf(previous), PictureOf(current));
}
inline GifImage CodeGifImage(const GifColours& colours, const IndexedScreen* previous, const IndexedScreen& current) {
  const IndexedPicture before = previous != nullptr ? PictureOf(*previous) : IndexedPicture{};
  return CodeGifImage(colours, previous != nullptr ? &before : nullptr, PictureOf(current));
}

}  // namespace cloudplane
