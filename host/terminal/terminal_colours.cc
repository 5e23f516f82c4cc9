#include "host/terminal/terminal_colours.h"

#include <array>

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
