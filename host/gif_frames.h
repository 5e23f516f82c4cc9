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

#include "display/services.h"
#include "host/png_image.h"

namespace cloudplane {

using Screen = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;  // 0: nothing changed
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The smallest rectangle holding every pixel that differs.
ScreenRect ChangedRect(const Screen& previous, const Screen& current);

// The GIF's colour table: each distinct colour of the palette once, in the
// order of its first palette index, padded with black to a power of two
// with a spare entry for "unchanged". The program's 256 entries hold 45
// colours, so codes are 6 bits instead of 8, which makes the LZW data much
// smaller while every pixel keeps its exact colour.
struct GifColours {
  std::vector<Rgb8> table;
  std::array<std::uint8_t, 256> codeOf{};  // palette index -> table index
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
// makes the LZW data smaller (see ChooseUnchanged). Throws
// std::runtime_error when giflib fails (out of memory).
void AppendGifFrame(const GifColours& colours, const Screen* previous, const Screen& current, std::string& out);

}  // namespace cloudplane
