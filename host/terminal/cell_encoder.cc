#include "host/terminal/cell_encoder.h"

#include <array>
#include <string_view>

#include "host/terminal/append_number.h"

namespace cloudplane {
namespace {

// Equals no real cell, since colours leave their top byte 0.
constexpr std::uint64_t kUnknownCell = ~std::uint64_t{0};
constexpr std::string_view kUpperHalf = "\u2580";
constexpr std::string_view kLowerHalf = "\u2584";
constexpr std::string_view kFullBlock = "\u2588";

}  // namespace

void CellEncoder::Reset(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  shown_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), kUnknownCell);
  // An unknown cursor forces an absolute move, and unset colours force both to be sent when first
  // needed.
  cursorRow_ = cursorColumn_ = -1;
  foreground_ = background_ = kUnset;
}

void CellEncoder::Encode(const std::uint32_t* colours, std::string& out) {
  const auto width = static_cast<std::size_t>(columns_);
  for (int row = 0; row < rows_; ++row) {
    const std::uint32_t* top = colours + 2 * static_cast<std::size_t>(row) * width;
    const std::uint32_t* bottom = top + width;
    std::uint64_t* shown = shown_.data() + static_cast<std::size_t>(row) * width;
    for (int column = 0; column < columns_; ++column) {
      const auto c = static_cast<std::size_t>(column);
      const std::uint64_t cell = std::uint64_t{top[c]} << 32 | bottom[c];
      if (shown[c] == cell) continue;
      shown[c] = cell;
      MoveTo(row, column, out);
      WriteCell(top[c], bottom[c], out);
      // Past the last column the cursor stays put (no wrap); call it unknown.
      cursorColumn_ = column + 1 < columns_ ? column + 1 : -1;
    }
  }
}

void CellEncoder::MoveTo(int row, int column, std::string& out) {
  if (cursorRow_ == row && cursorColumn_ == column) return;
  // From column 3 to 7 this writes "\x1b[4C"; a step of one leaves the count out, as 1 is its
  // default.
  if (cursorRow_ == row && cursorColumn_ >= 0 && cursorColumn_ < column) {
    out += "\x1b[";
    if (column - cursorColumn_ > 1) AppendNumber(column - cursorColumn_, out);
    out += 'C';
  } else {
    out += "\x1b[";
    // The terminal counts from 1: row 0, column 4 becomes "\x1b[1;5H".
    AppendNumber(row + 1, out);
    out += ';';
    AppendNumber(column + 1, out);
    out += 'H';
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void CellEncoder::WriteCell(std::uint32_t top, std::uint32_t bottom, std::string& out) {
  std::uint32_t foreground = foreground_;
  std::uint32_t background = background_;
  std::string_view glyph;
  if (top == bottom) {
    // A blank in the background colour, or a full block in the foreground
    // one, whichever is set already.
    if (foreground_ == top && background_ != top) {
      glyph = kFullBlock;
    } else {
      // Also taken when neither colour matches. A blank shows no foreground, so that one is left
      // as it is.
      glyph = " ";
      background = top;
    }
  } else {
    // With red set over a blue background, a cell of blue over red needs 2 changes as an upper
    // half but 0 as a lower one. A tie goes to the upper half.
    const int upperChanges = (foreground_ != top) + (background_ != bottom);
    const int lowerChanges = (foreground_ != bottom) + (background_ != top);
    if (lowerChanges < upperChanges) {
      glyph = kLowerHalf;
      foreground = bottom;
      background = top;
    } else {
      glyph = kUpperHalf;
      foreground = top;
      background = bottom;
    }
  }
  const bool newForeground = foreground != foreground_;
  const bool newBackground = background != background_;
  if (newForeground || newBackground) {
    out += "\x1b[";
    if (newForeground) AppendColour(false, foreground, out);
    if (newForeground && newBackground) out += ';';
    if (newBackground) AppendColour(true, background, out);
    out += 'm';
    foreground_ = foreground;
    background_ = background;
  }
  out += glyph;
}

void CellEncoder::AppendColour(bool background, std::uint32_t colour, std::string& out) const {
  out += background ? "48;" : "38;";
  if (mode_ == ColourMode::kPalette256) {
    out += "5;";
    AppendNumber(static_cast<int>(colour & 0xFF), out);
    return;
  }
  out += "2;";
  AppendNumber(static_cast<int>(colour >> 16 & 0xFF), out);
  out += ';';
  AppendNumber(static_cast<int>(colour >> 8 & 0xFF), out);
  out += ';';
  AppendNumber(static_cast<int>(colour & 0xFF), out);
}

}  // namespace cloudplane
