// How a terminal is told colours: 24-bit, or the xterm 256-colour palette.
//
// ColourModeFor reads the conventions terminals follow: COLORTERM set to
// "truecolor" or "24bit", or a TERM ending in "-direct", mean 24-bit colour
// (SGR 38;2;R;G;B); anything else gets the 256-colour palette (SGR 38;5;N),
// which every terminal of the last decades has. Xterm256Index gives the
// palette entry nearest to a colour (Euclidean distance in RGB) among the
// 6x6x6 cube (16-231) and the grey ramp (232-255); the first 16 entries are
// left out, since terminals theme them. Xterm256Colour is the entry's colour.
#pragma once

#include <cstdint>
#include <string_view>

namespace cloudplane {

enum class ColourMode : std::uint8_t { kTrueColour, kPalette256 };

ColourMode ColourModeFor(std::string_view colorterm, std::string_view term);

// `xrgb` and the result are 0x00RRGGBB.
std::uint8_t Xterm256Index(std::uint32_t xrgb);
std::uint32_t Xterm256Colour(std::uint8_t index);

}  // namespace cloudplane
