// GIF pieces for a recording of the 320x200 screen, written here byte by
// byte (the LZW coder is gif_lzw.h).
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

// The smallest rectangle holding every pixel that differs.
ScreenRect ChangedRect(const IndexedScreen& previous, const IndexedScreen& current);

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

// "GIF89a", the 320x200 logical screen with the global colour table, and
// the looping extension (repeat forever).
std::string GifHeader(const GifColours& colours);

// One coded screen: image descriptor and LZW data.
struct GifImage {
  std::string bytes;
  int transparent = -1;  // the entry it codes as "unchanged", -1 if none
};

// The graphic control extension before an image: its delay in centiseconds,
// do not dispose, and the image's transparent entry (-1: none).
std::string GifControl(int delayCentiseconds, int transparent);

// The first screen (previous == nullptr) whole; later ones the changed
// rectangle, its unchanged pixels coded in the shortest of three ways: each
// as transparent or as its colour, whichever lets the LZW string go on (see
// CodeLzw); all of them transparent; or transparent in the runs of them
// that hold more than one colour. The transparent entry is one that no
// changed pixel needs, preferably the colour most unchanged pixels have.
GifImage CodeGifImage(const GifColours& colours, const IndexedScreen* previous, const IndexedScreen& current);

}  // namespace cloudplane
