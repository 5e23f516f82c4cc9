// CellEncoder: a picture as the bytes that put it in a terminal's cells.
//
// Each cell shows two pixels, the top one over the bottom one, as an upper
// or lower half block (U+2580, U+2584) in a foreground and a background
// colour, or one colour as a blank or a full block (U+2588), whichever needs
// the fewest colour changes. Encode() writes only the cells that differ from
// what the last Encode() left on the terminal, moving the cursor over the
// rest; colours are set only when they change. Reset() forgets what the
// terminal shows (a new or resized screen): the next Encode() writes every
// cell. No OS calls; the caller writes the bytes.
//
//   CellEncoder encoder(ColourMode::kTrueColour);
//   encoder.Reset(columns, rows);
//   encoder.Encode(colours, bytes);  // columns x 2 rows of colours
//
// Colours are terminal colours: 0x00RRGGBB in 24-bit mode, palette indices
// in 256-colour mode. The terminal is expected not to wrap at its right edge
// (DECAWM off), so the last column can be written on the last row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/terminal_colours.h"

namespace cloudplane {

class CellEncoder {
 public:
  explicit CellEncoder(ColourMode mode) : mode_(mode) {}

  void Reset(int columns, int rows);
  // `colours` holds 2 x rows rows of `columns` colours, two rows a cell.
  void Encode(const std::uint32_t* colours, std::string& out);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

 private:
  static constexpr std::uint32_t kUnset = 0xFFFFFFFF;  // no colour set, or unknown

  void MoveTo(int row, int column, std::string& out);
  void WriteCell(std::uint32_t top, std::uint32_t bottom, std::string& out);
  void AppendColour(bool background, std::uint32_t colour, std::string& out) const;

  ColourMode mode_;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<std::uint64_t> shown_;  // top << 32 | bottom for each cell; ~0 where unknown
  int cursorRow_ = -1;                // -1: unknown
  int cursorColumn_ = -1;
  std::uint32_t foreground_ = kUnset;
  std::uint32_t background_ = kUnset;
};

}  // namespace cloudplane
