#include "host/terminal/terminal_colours.h"

#include <array>
#include <cmath>

namespace cloudplane {
namespace {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// The nearest cube level for each 8-bit value.
constexpr std::array<std::uint8_t, 256> NearestLevels() {
  std::array<std::uint8_t, 256> nearest{};
  for (int v = 0; v < 256; ++v) {
    int best = 0;
    for (int level = 1; level < 6; ++level) {
      const int distance = v - kCubeLevels[static_cast<std::size_t>(level)];
      const int bestDistance = v - kCubeLevels[static_cast<std::size_t>(best)];
      if (distance * distance < bestDistance * bestDistance) best = level;
    }
    nearest[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(best);
  }
  return nearest;
}
constexpr std::array<std::uint8_t, 256> kNearestLevel = NearestLevels();

int Square(int v) { return v * v; }

// sRGB to linear light, out of 65535.
double Linear(double v) {
  const double c = v / 255.0;
  return 65535.0 * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

// Where a value lies between two neighbours of a ramp: the lower one
// (`step` of the ramp), and in linear light how far above it and the
// distance to the next, so that mixing the two in the share above / gap
// gives the value's light; `spread` is three times the expected squared
// error (in 8-bit values) of that mix.
struct Bracket {
  std::uint8_t step;
  std::uint16_t above;
  std::uint16_t gap;
  std::uint16_t spread;
};

Bracket MakeBracket(int step, double low, double value, double high) {
  const double gap = Linear(high) - Linear(low);
  const double share = gap > 0 ? (Linear(value) - Linear(low)) / gap : 0;
  const double spread = 3 * share * (1 - share) * (high - low) * (high - low);
  return {static_cast<std::uint8_t>(step), static_cast<std::uint16_t>(std::lround(share * gap)),
          static_cast<std::uint16_t>(gap > 0 ? std::lround(gap) : 1), static_cast<std::uint16_t>(std::lround(spread))};
}

// The grey line: black (cube entry 16), the ramp's 24 greys 8, 18 ... 238,
// and white (cube entry 231).
constexpr int kGreys = 26;
constexpr int GreyLevel(int step) { return step == 0 ? 0 : step == kGreys - 1 ? 255 : 8 + 10 * (step - 1); }
constexpr std::uint8_t GreyEntry(int step) {
  return static_cast<std::uint8_t>(step == 0 ? 16 : step == kGreys - 1 ? 231 : 232 + step - 1);
}

struct Brackets {
  std::array<Bracket, 256> cube;  // each channel value between its two cube levels
  std::array<Bracket, 766> grey;  // each channel sum's mean between two greys
};

Brackets MakeBrackets() {
  Brackets brackets{};
  for (int v = 0; v < 256; ++v) {
    int level = 0;
    while (level < 5 && kCubeLevels[static_cast<std::size_t>(level + 1)] <= v) ++level;
    const int high = kCubeLevels[static_cast<std::size_t>(level < 5 ? level + 1 : level)];
    brackets.cube[static_cast<std::size_t>(v)] =
        MakeBracket(level, kCubeLevels[static_cast<std::size_t>(level)], v, high);
  }
  for (int sum = 0; sum < 766; ++sum) {
    int step = 0;
    while (step < kGreys - 1 && 3 * GreyLevel(step + 1) <= sum) ++step;
    const int high = GreyLevel(step < kGreys - 1 ? step + 1 : step);
    brackets.grey[static_cast<std::size_t>(sum)] = MakeBracket(step, GreyLevel(step), sum / 3.0, high);
  }
  return brackets;
}

const Brackets& TheBrackets() {
  static const Brackets brackets = MakeBrackets();
  return brackets;
}

// How much more a colour's distance from the grey line counts than the
// spread of a mix: an area's hue is seen whole, a mix's spread only up
// close.
constexpr int kHueWeight = 3;

// The 4x4 Bayer matrix, as odd thresholds 1 ... 31 out of 32.
constexpr std::array<std::array<int, 4>, 4> kThresholds = {{
    {1, 17, 5, 21},
    {25, 9, 29, 13},
    {7, 23, 3, 19},
    {31, 15, 27, 11},
}};

std::uint8_t Dithered(const Brackets& brackets, std::uint32_t xrgb, int threshold) {
  const int red = static_cast<int>(xrgb >> 16 & 0xFF);
  const int green = static_cast<int>(xrgb >> 8 & 0xFF);
  const int blue = static_cast<int>(xrgb & 0xFF);
  // The upper neighbour where the colour's share of the way up passes the
  // threshold: over a 4x4 tile its share comes to the colour's own.
  const auto up = [threshold](const Bracket& bracket) {
    return 32 * static_cast<int>(bracket.above) > threshold * static_cast<int>(bracket.gap) ? 1 : 0;
  };
  const Bracket& r = brackets.cube[static_cast<std::size_t>(red)];
  const Bracket& g = brackets.cube[static_cast<std::size_t>(green)];
  const Bracket& b = brackets.cube[static_cast<std::size_t>(blue)];
  const int sum = red + green + blue;
  const Bracket& grey = brackets.grey[static_cast<std::size_t>(sum)];
  // Each way's expected error, times three: on the cube each channel's
  // spread (the mix has the colour's light); on the grey line the spread of
  // all three plus the colour's distance from that line.
  const int cubeError = r.spread + g.spread + b.spread;
  const int greyError = 3 * grey.spread + kHueWeight * (3 * (Square(red) + Square(green) + Square(blue)) - Square(sum));
  if (greyError < cubeError) return GreyEntry(grey.step + up(grey));
  return static_cast<std::uint8_t>(16 + 36 * (r.step + up(r)) + 6 * (g.step + up(g)) + b.step + up(b));
}

}  // namespace

ColourMode ColourModeFor(std::string_view colorterm, std::string_view term) {
  if (colorterm == "truecolor" || colorterm == "24bit" || term.ends_with("-direct")) return ColourMode::kTrueColour;
  return ColourMode::kPalette256;
}

std::uint8_t Xterm256Index(std::uint32_t xrgb) {
  const int red = static_cast<int>(xrgb >> 16 & 0xFF);
  const int green = static_cast<int>(xrgb >> 8 & 0xFF);
  const int blue = static_cast<int>(xrgb & 0xFF);
  const int r = kNearestLevel[static_cast<std::size_t>(red)];
  const int g = kNearestLevel[static_cast<std::size_t>(green)];
  const int b = kNearestLevel[static_cast<std::size_t>(blue)];
  const int cubeDistance = Square(red - kCubeLevels[static_cast<std::size_t>(r)]) +
                           Square(green - kCubeLevels[static_cast<std::size_t>(g)]) +
                           Square(blue - kCubeLevels[static_cast<std::size_t>(b)]);
  // Grey k (0-23) is 8 + 10k on every channel; the nearest is the one
  // nearest the mean, round((sum / 3 - 8) / 10).
  const int sum = red + green + blue;
  const int nearestGrey = sum < 9 ? 0 : (sum - 9) / 30;
  const int grey = nearestGrey > 23 ? 23 : nearestGrey;
  const int level = 8 + 10 * grey;
  const int greyDistance = Square(red - level) + Square(green - level) + Square(blue - level);
  if (greyDistance < cubeDistance) return static_cast<std::uint8_t>(232 + grey);
  return static_cast<std::uint8_t>(16 + 36 * r + 6 * g + b);
}

std::uint8_t Xterm256Dithered(std::uint32_t xrgb, int x, int y) {
  return Dithered(TheBrackets(), xrgb, kThresholds[static_cast<std::size_t>(y & 3)][static_cast<std::size_t>(x & 3)]);
}

void DitherXterm256(std::uint32_t* pixels, int width, int height) {
  const Brackets& brackets = TheBrackets();
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const std::array<int, 4>& thresholds = kThresholds[static_cast<std::size_t>(y & 3)];
    for (int x = 0; x < width; ++x) row[x] = Dithered(brackets, row[x], thresholds[static_cast<std::size_t>(x & 3)]);
  }
}

std::uint32_t Xterm256Colour(std::uint8_t index) {
  if (index >= 232) {
    const auto level = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return level << 16 | level << 8 | level;
  }
  if (index < 16) return 0;  // themed by the terminal; never chosen here
  const int cube = index - 16;
  const auto level = [](int i) { return static_cast<std::uint32_t>(kCubeLevels[static_cast<std::size_t>(i)]); };
  return level(cube / 36) << 16 | level(cube / 6 % 6) << 8 | level(cube % 6);
}

}  // namespace cloudplane
