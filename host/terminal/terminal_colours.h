// How a terminal is told colours: 24-bit, or the xterm 256-colour palette.
//
// ColourModeFor reads the conventions terminals follow: COLORTERM set to
// "truecolor" or "24bit", or a TERM ending in "-direct", mean 24-bit colour
// (SGR 38;2;R;G;B); anything else gets the 256-colour palette (SGR 38;5;N),
// which every terminal of the last decades has. Only the 6x6x6 cube (16-231)
// and the grey ramp (232-255) are used; the first 16 entries are left out,
// since terminals theme them. Xterm256Colour is an entry's colour.
//
// Xterm256Index gives the entry nearest to a colour (Euclidean distance in
// RGB). DitherXterm256 turns a whole picture into entries with an ordered
// dither, so that the plane's gentle ramps, which fall between few entries,
// keep their shades: each pixel is one of the two entries bracketing its
// colour, on the cube (each channel between its two cube levels) or on the
// grey line, whichever of the two represents the colour with the smaller
// expected error (a colour's distance from the grey line counting thrice),
// picked against a 4x4 Bayer threshold at the pixel's place in the picture.
// The shares are of light (linear, not sRGB, values), as the eye mixes
// them: a flat area's entries give off its colour's light within 1/16 of
// the step between them; a colour on an entry stays exactly that entry
// (black stays black); and a pixel's entry depends on nothing but its
// colour and place, so a picture that doesn't change dithers the same each
// time and a change moves only the pixels that changed.
#pragma once

#include <cstdint>
#include <string_view>

namespace cloudplane {

enum class ColourMode : std::uint8_t { kTrueColour, kPalette256 };

ColourMode ColourModeFor(std::string_view colorterm, std::string_view term);

// `xrgb` and the result are 0x00RRGGBB.
std::uint8_t Xterm256Index(std::uint32_t xrgb);
std::uint32_t Xterm256Colour(std::uint8_t index);

// One pixel's entry for colour `xrgb` at (x, y) of the picture.
std::uint8_t Xterm256Dithered(std::uint32_t xrgb, int x, int y);
// Replaces `width` x `height` 0x00RRGGBB pixels, row by row, by their
// entries.
void DitherXterm256(std::uint32_t* pixels, int width, int height);

}  // namespace cloudplane
