// GIF pieces for a recording of the 320x200 screen, coded by giflib.
//
// A recording is GifHeader(colours), then AppendGifFrame(colours, previous,
// current) for every screen in order (no previous for the first), then
// kGifTrailer. Each piece depends only on its arguments, so frames can be
// coded on any thread in any order and concatenated afterwards.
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

// The GIF's colour table: the 256 palette entries as they stand. Pixels are
// coded by the first entry of their colour, so entries of equal colour (the
// program's 128 drawn entries hold 45 colours) give the LZW coder the same
// symbol and every pixel keeps its exact colour. The first entry that repeats
// an earlier colour (entry 1, black like entry 0) is never coded and marks
// unchanged pixels as transparent; with no repeated colour frames are opaque.
struct GifColours {
  std::vector<Rgb8> table;
  std::array<std::uint8_t, 256> codeOf{};  // palette index -> the index it is coded as
  int transparent = -1;                    // the spare entry, -1 if none
  int bitsPerCode = 8;
};

GifColours GifColoursFor(const Palette8& palette);

inline constexpr int kGifDelayCentiseconds = 2;
inline constexpr char kGifTrailer = ';';

// "GIF89a", the 320x200 logical screen with the global colour table, and
// the looping extension (repeat forever).
std::string GifHeader(const GifColours& colours);

// One frame: graphic control extension (2 cs, do not dispose), image
// descriptor and LZW data. The first frame (previous == nullptr) is the
// whole screen; later ones the changed rectangle, where each pixel whose
// colour is unchanged is coded as transparent or as its colour, whichever
// makes the LZW data smaller (see ChooseUnchanged). Throws std::bad_alloc
// when memory runs out, std::runtime_error when giflib fails otherwise.
void AppendGifFrame(const GifColours& colours, const IndexedScreen* previous, const IndexedScreen& current,
                    std::string& out);

}  // namespace cloudplane
