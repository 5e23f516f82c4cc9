// CellEncoder against a model terminal: what it writes shows the picture,
// and a picture that changed in a few cells costs a few cells' bytes.
#include "host/terminal/cell_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/terminal_cells.h"

namespace cloudplane {
namespace {

constexpr int kColumns = 23;
constexpr int kRows = 7;

// A picture with runs of one colour, halves that differ and halves that
// match, from a few colours (palette indices fit them in either mode).
std::vector<std::uint32_t> Pattern(std::uint32_t seed) {
  const std::uint32_t colours[] = {0x000000, 0x2F2F8F, 0x5F5FAF, 0xAFAFAF, 0x17, 0xFF};
  std::vector<std::uint32_t> pixels(kColumns * kRows * 2);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    pixels[i] = colours[(seed >> 16) % 3 == 0 ? (seed >> 20) % 6 : i / 9 % 6];
  }
  return pixels;
}

// What the terminal shows for a picture of terminal colours.
std::vector<std::uint32_t> Shown(const std::vector<std::uint32_t>& pixels, ColourMode mode) {
  std::vector<std::uint32_t> shown(pixels);
  if (mode == ColourMode::kPalette256) {
    for (std::uint32_t& pixel : shown) pixel = testing::XtermColour(static_cast<int>(pixel & 0xFF));
  }
  return shown;
}

TEST(CellEncoderTest, WritesEveryCellFirstThenOnlyTheChangedOnes) {
  for (const ColourMode mode : {ColourMode::kTrueColour, ColourMode::kPalette256}) {
    SCOPED_TRACE(mode == ColourMode::kTrueColour ? "24-bit" : "256 colours");
    std::vector<std::uint32_t> picture = Pattern(7);
    if (mode == ColourMode::kPalette256) {
      for (std::uint32_t& pixel : picture) pixel = 16 + pixel % 200;
    }
    CellEncoder encoder(mode);
    encoder.Reset(kColumns, kRows);
    testing::TerminalModel terminal(kColumns, kRows);
    std::string bytes;
    encoder.Encode(picture.data(), bytes);
    ASSERT_TRUE(terminal.Feed(bytes));
    EXPECT_EQ(terminal.Picture().pixels, Shown(picture, mode));
    const std::size_t wholeScreen = bytes.size();

    // The same picture again: nothing to write.
    bytes.clear();
    encoder.Encode(picture.data(), bytes);
    EXPECT_EQ(bytes, "");

    // Three cells change (one by its lower half only), far apart.
    const std::size_t changed[] = {0, 2 * kColumns * 3 + 11 + kColumns, 2 * kColumns * kRows - 1};
    for (const std::size_t at : changed) picture[at] = picture[at] == 0x17 ? 0x18 : 0x17;
    bytes.clear();
    encoder.Encode(picture.data(), bytes);
    ASSERT_TRUE(terminal.Feed(bytes));
    EXPECT_EQ(terminal.Picture().pixels, Shown(picture, mode));
    EXPECT_LT(bytes.size(), 3 * 40u) << bytes.size() << " bytes for three cells";

    // A new screen: every cell again.
    encoder.Reset(kColumns, kRows);
    testing::TerminalModel fresh(kColumns, kRows);
    bytes.clear();
    encoder.Encode(picture.data(), bytes);
    ASSERT_TRUE(fresh.Feed(bytes));
    EXPECT_EQ(fresh.Picture().pixels, Shown(picture, mode));
    EXPECT_GT(bytes.size(), wholeScreen / 2);
  }
}

// A screen of one colour sets it once; halves that swap colours take the
// other half block rather than two colour changes.
TEST(CellEncoderTest, SetsEachColourOnlyWhenItChanges) {
  std::vector<std::uint32_t> picture(kColumns * kRows * 2, 0x123456);
  CellEncoder encoder(ColourMode::kTrueColour);
  encoder.Reset(kColumns, kRows);
  std::string bytes;
  encoder.Encode(picture.data(), bytes);
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(bytes, "m"), 1u) << bytes;

  // Row 0: blue over grey, then grey over blue, alternating.
  for (int x = 0; x < kColumns; ++x) {
    picture[static_cast<std::size_t>(x)] = x % 2 == 0 ? 0x0000FF : 0x808080;
    picture[static_cast<std::size_t>(kColumns + x)] = x % 2 == 0 ? 0x808080 : 0x0000FF;
  }
  bytes.clear();
  encoder.Encode(picture.data(), bytes);
  EXPECT_EQ(count(bytes, "m"), 1u) << bytes;
  testing::TerminalModel terminal(kColumns, kRows);
  encoder.Reset(kColumns, kRows);
  bytes.clear();
  encoder.Encode(picture.data(), bytes);
  ASSERT_TRUE(terminal.Feed(bytes));
  EXPECT_EQ(terminal.Picture().pixels, picture);
}

}  // namespace
}  // namespace cloudplane
