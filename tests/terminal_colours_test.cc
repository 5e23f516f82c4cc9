// Telling a terminal's colours: which mode the environment asks for, and the
// 256-colour entry nearest a colour.
#include "host/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
}  // namespace cloudplane
