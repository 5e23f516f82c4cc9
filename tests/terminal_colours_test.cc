// Telling a terminal's colours: which mode the environment asks for, the
// 256-colour entry nearest a colour, and the dither that mixes entries.
#include "host/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/support/terminal_cells.h"

namespace cloudplane {
namespace {

TEST(TerminalColoursTest, ModeFromTheEnvironment) {
  struct Case {
    const char* colorterm;
    const char* term;
    ColourMode mode;
  };
  const Case kCases[] = {
      {"truecolor", "xterm-256color", ColourMode::kTrueColour},
      {"24bit", "screen", ColourMode::kTrueColour},
      {"", "xterm-direct", ColourMode::kTrueColour},
      {"", "xterm-256color", ColourMode::kPalette256},
      {"yes", "tmux-256color", ColourMode::kPalette256},
      {"", "", ColourMode::kPalette256},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.colorterm) + " " + c.term);
    EXPECT_EQ(ColourModeFor(c.colorterm, c.term), c.mode);
  }
}

int Distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

// Every colour on a grid through the cube gets an entry no other entry
// beats, and each entry's colour is the xterm palette's.
TEST(TerminalColoursTest, NearestOfThe240Entries) {
  for (int index = 16; index < 256; ++index) {
    EXPECT_EQ(Xterm256Colour(static_cast<std::uint8_t>(index)), testing::XtermColour(index)) << index;
  }
  for (std::uint32_t r = 0; r < 256; r += 7) {
    for (std::uint32_t g = 0; g < 256; g += 5) {
      for (std::uint32_t b = 0; b < 256; b += 11) {
        const std::uint32_t colour = r << 16 | g << 8 | b;
        const int chosen = Xterm256Index(colour);
        ASSERT_GE(chosen, 16);
        int best = 1 << 30;
        for (int index = 16; index < 256; ++index) best = std::min(best, Distance(colour, testing::XtermColour(index)));
        ASSERT_EQ(Distance(colour, testing::XtermColour(chosen)), best) << std::hex << colour;
      }
    }
  }
}

double Linear(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int Srgb(double linear) {
  const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(255 * c));
}

// A flat area dithered gives off, mixed in light as the eye mixes it, a
// colour nearer the true one than the nearest single entry; a colour that
// is an entry stays that entry. The area sits off the pattern's origin.
TEST(TerminalColoursTest, DitheredFlatAreaMixesToTheColour) {
  const std::uint32_t kColours[] = {
      0x282882,  // the plane's blues, darkest to lightest
      0x3d3d82, 0x555982, 0x6d6d82, 0x828282,
      0x7b7b80,  // a grey between two of the ramp
      0xc08040, 0x10e0a0,
      0x000000,  // entries
      0x5f5f87, 0x767676, 0xffffff,
  };
  for (const std::uint32_t colour : kColours) {
    SCOPED_TRACE(::testing::Message() << std::hex << colour);
    double sums[3] = {0, 0, 0};
    bool allNearest = true;
    constexpr int kSide = 8;
    for (int y = 3; y < 3 + kSide; ++y) {
      for (int x = 5; x < 5 + kSide; ++x) {
        const std::uint8_t entry = Xterm256Dithered(colour, x, y);
        ASSERT_GE(entry, 16);
        allNearest = allNearest && entry == Xterm256Index(colour);
        const std::uint32_t shown = testing::XtermColour(entry);
        for (int c = 0; c < 3; ++c) sums[c] += Linear(static_cast<int>(shown >> (8 * c) & 0xFF));
      }
    }
    std::uint32_t mixed = 0;
    for (int c = 0; c < 3; ++c) mixed |= static_cast<std::uint32_t>(Srgb(sums[c] / (kSide * kSide))) << (8 * c);
    const std::uint32_t nearest = testing::XtermColour(Xterm256Index(colour));
    if (nearest == colour) {
      EXPECT_TRUE(allNearest);
    } else {
      EXPECT_LT(Distance(mixed, colour), Distance(nearest, colour)) << std::hex << "mixed " << mixed;
    }
  }
}

// The pattern belongs to the picture's pixels alone: the same picture
// dithers the same each time, and a change to one pixel changes no other,
// so the cells that didn't change are not written again.
TEST(TerminalColoursTest, DitherChangesOnlyWhatChanged) {
  constexpr int kWidth = 24;
  constexpr int kHeight = 10;
  std::vector<std::uint32_t> picture(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto level = static_cast<std::uint32_t>(0x28 + 4 * x + y);
      picture[static_cast<std::size_t>(y * kWidth + x)] = level << 16 | level << 8 | 0x82;
    }
  }
  std::vector<std::uint32_t> first = picture;
  DitherXterm256(first.data(), kWidth, kHeight);
  std::vector<std::uint32_t> again = picture;
  DitherXterm256(again.data(), kWidth, kHeight);
  EXPECT_EQ(again, first);

  constexpr std::size_t kChanged = 5 * kWidth + 7;
  picture[kChanged] = 0xd7af5f;  // an entry far from the ramp
  std::vector<std::uint32_t> changed = picture;
  DitherXterm256(changed.data(), kWidth, kHeight);
  EXPECT_NE(changed[kChanged], first[kChanged]);
  changed[kChanged] = first[kChanged];
  EXPECT_EQ(changed, first);
}

}  // namespace
}  // namespace cloudplane
