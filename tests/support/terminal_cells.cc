/*
 * Decodes terminal output drawn with half-block characters into pixels, two to a character cell,
 * one above the other. Both readers share the same steps: ReadSequence splits off an escape
 * sequence, ApplySgr updates the current colours from it, ReadGlyph gives a character's two halves
 * and Put stores them. TerminalModel follows a moving cursor and keeps cursor and colours from one
 * Feed to the next, while ParseCapture takes one line of text for each row and refuses what it
 * doesn't know.
 */
#include "tests/support/terminal_cells.h"

#include <array>
#include <sstream>

#include "tests/support/rgb_png.h"

namespace cloudplane::testing {
namespace {

// The colours an SGR sequence's parameters set.
void ApplySgr(const std::vector<int>& parameters, std::uint32_t& foreground, std::uint32_t& background) {
  // One sequence can set several things, so the parameters are read in order and an extended
  // colour consumes its own arguments. 38;2;10;20;30;49 sets the foreground to 0x0A141E, then
  // resets the background.
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int p = parameters[i];
    if (p == 0) {
      foreground = background = kDefaultColour;
    } else if (p == 39) {
      foreground = kDefaultColour;
    } else if (p == 49) {
      background = kDefaultColour;
    } else if ((p == 38 || p == 48) && i + 1 < parameters.size()) {
      std::uint32_t colour = kDefaultColour;
      if (parameters[i + 1] == 2 && i + 4 < parameters.size()) {
        colour = static_cast<std::uint32_t>(parameters[i + 2] << 16 | parameters[i + 3] << 8 | parameters[i + 4]);
        i += 4;
      } else if (parameters[i + 1] == 5 && i + 2 < parameters.size()) {
        colour = XtermColour(parameters[i + 2]);
        i += 2;
      }
      (p == 38 ? foreground : background) = colour;
    }
  }
}

// The escape sequence at `at` (after its ESC): final byte, parameters, length.
struct Sequence {
  char final = 0;
  bool privateMode = false;
  std::vector<int> parameters;
  // Counted from the ESC through the final byte, so adding it to the position of the ESC gives the
  // next unread byte.
  std::size_t length = 0;
};

// Gives nullopt when no '[' follows the ESC or the text ends before a final byte. "ESC[1;31m"
// yields final 'm', parameters 1 and 31, and length 7.
std::optional<Sequence> ReadSequence(const std::string& text, std::size_t at) {
  if (at + 1 >= text.size() || text[at + 1] != '[') return std::nullopt;
  Sequence sequence;
  std::size_t i = at + 2;
  if (i < text.size() && text[i] == '?') {
    sequence.privateMode = true;
    ++i;
  }
  int value = 0;
  bool any = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      sequence.parameters.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else {
      // An omitted number counts as 0, so "ESC[;5H" gives 0 and 5. With nothing between '[' and
      // the final byte the list stays empty, and the callers supply the default.
      if (any || !sequence.parameters.empty()) sequence.parameters.push_back(any ? value : 0);
      sequence.final = c;
      sequence.length = i + 1 - at;
      return sequence;
    }
  }
  return std::nullopt;
}

// The glyph at `at`: its two halves' colours and its length in bytes.
std::optional<std::size_t> ReadGlyph(const std::string& text, std::size_t at, std::uint32_t foreground,
                                     std::uint32_t background, std::uint32_t& top, std::uint32_t& bottom) {
  if (text[at] == ' ') {
    top = bottom = background;
    return 1;
  }
  // Each of the block characters is three bytes in UTF-8. One cut short by the end of the text
  // matches none of them.
  const std::string glyph = text.substr(at, 3);
  if (glyph == "\u2580") {
    top = foreground;
    bottom = background;
  } else if (glyph == "\u2584") {
    top = background;
    bottom = foreground;
  } else if (glyph == "\u2588") {
    top = bottom = foreground;
  } else {
    return std::nullopt;
  }
  return 3;
}

CellPicture Blank(int columns, int rows) {
  return {columns, rows,
          std::vector<std::uint32_t>(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) * 2,
                                     kDefaultColour)};
}

// Cells outside the picture are dropped, so callers may let the cursor run past its edges.
void Put(CellPicture& picture, int row, int column, std::uint32_t top, std::uint32_t bottom) {
  if (row < 0 || row >= picture.rows || column < 0 || column >= picture.columns) return;
  // Each text row takes two pixel rows. With 80 columns, row 3 and column 5, the top half is at
  // 485 and the bottom half at 565.
  const auto at = static_cast<std::size_t>(2 * row * picture.columns + column);
  picture.pixels[at] = top;
  picture.pixels[at + static_cast<std::size_t>(picture.columns)] = bottom;
}

}  // namespace

// Covers indices 16 to 255, a 6 x 6 x 6 colour cube and then a grey ramp. Index 196 is cube entry
// 180, levels 5, 0, 0, hence 0xFF0000; index 244 is grey 8 + 10 * 12 = 128, hence 0x808080.
std::uint32_t XtermColour(int index) {
  constexpr std::array<std::uint32_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
  }
  const int cube = index - 16;
  return kLevels[static_cast<std::size_t>(cube / 36)] << 16 | kLevels[static_cast<std::size_t>(cube / 6 % 6)] << 8 |
         kLevels[static_cast<std::size_t>(cube % 6)];
}

TerminalModel::TerminalModel(int columns, int rows) : picture_(Blank(columns, rows)) {}

// Returns false at an escape sequence that can't be read to its end; what came before it has
// already been drawn. A sequence must therefore not be split between two calls.
bool TerminalModel::Feed(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes[at] == '\x1b') {
      const auto sequence = ReadSequence(bytes, at);
      if (!sequence) return false;
      const std::vector<int>& p = sequence->parameters;
      if (sequence->final == 'm' && !sequence->privateMode) {
        ApplySgr(p.empty() ? std::vector<int>{0} : p, foreground_, background_);
      } else if (sequence->final == 'H') {
        // Positions count from 1 in the sequence and from 0 here, and a missing or zero one means
        // 1: "ESC[5;10H" goes to row 4, column 9.
        row_ = (!p.empty() && p[0] > 0 ? p[0] : 1) - 1;
        column_ = (p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1;
      } else if (sequence->final == 'C') {
        column_ += p.empty() || p[0] == 0 ? 1 : p[0];
      }
      at += sequence->length;
      continue;
    }
    if (bytes[at] == '\r') {
      column_ = 0;
      ++at;
      continue;
    }
    if (bytes[at] == '\n') {
      // A line feed only moves down; the column changes on a carriage return.
      ++row_;
      ++at;
      continue;
    }
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
    const auto length = ReadGlyph(bytes, at, foreground_, background_, top, bottom);
    if (!length) {
      ++at;  // text: it takes a cell, shown in no colour of its own
      ++column_;
      continue;
    }
    Put(picture_, row_, column_, top, bottom);
    // No wrap: the last column keeps the cursor.
    if (column_ + 1 < picture_.columns) ++column_;
    at += *length;
  }
  return true;
}

// Colours carry over from one line to the next. Rows the text doesn't reach keep the default
// colour, lines past the last row are ignored, and a character other than a space or a block makes
// the result nullopt.
std::optional<CellPicture> ParseCapture(const std::string& text, int columns, int rows) {
  CellPicture picture = Blank(columns, rows);
  std::uint32_t foreground = kDefaultColour;
  std::uint32_t background = kDefaultColour;
  std::istringstream lines(text);
  std::string line;
  for (int row = 0; row < rows && std::getline(lines, line); ++row) {
    int column = 0;
    for (std::size_t at = 0; at < line.size();) {
      if (line[at] == '\x1b') {
        const auto sequence = ReadSequence(line, at);
        if (!sequence || sequence->final != 'm') return std::nullopt;
        ApplySgr(sequence->parameters.empty() ? std::vector<int>{0} : sequence->parameters, foreground, background);
        at += sequence->length;
        continue;
      }
      std::uint32_t top = 0;
      std::uint32_t bottom = 0;
      const auto length = ReadGlyph(line, at, foreground, background, top, bottom);
      if (!length) return std::nullopt;
      Put(picture, row, column++, top, bottom);
      at += *length;
    }
  }
  return picture;
}

bool WriteCellPng(const CellPicture& picture, const std::string& path) {
  constexpr int kCellWidth = 6;
  constexpr int kCellHeight = 12;
  const int width = picture.columns * kCellWidth;
  const int height = picture.rows * kCellHeight;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each half cell becomes a 6 x 6 square: y = 18 gives half 3, the lower half of text row 1.
      const int half = y / (kCellHeight / 2);
      const std::uint32_t colour = picture.At(x / kCellWidth, half);
      // The default colour is a marker and not a real colour, so it is drawn as white.
      pixels[static_cast<std::size_t>(y * width + x)] = colour == kDefaultColour ? 0xFFFFFFu : colour;
    }
  }
  std::string error;
  return WriteRgbPng(path, width, height, pixels, error);
}

}  // namespace cloudplane::testing
