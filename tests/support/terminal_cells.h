// A terminal's cells as the terminal tests read them back.
//
// CellPicture holds each cell's two halves as pixels, columns x 2 rows of
// 0x00RRGGBB (kDefaultColour where the terminal's own colour shows).
// TerminalModel plays bytes a program wrote on a terminal that doesn't wrap
// at its right edge: cursor moves (CUP, CUF), SGR colours (0, 38/48 with ;2;R;G;B
// or ;5;N, 39, 49) and the blank and block glyphs; other sequences are
// skipped. ParseCapture reads `tmux capture-pane -p -e -N`: one line a row,
// the same colours and glyphs; nullopt when a glyph isn't one of them.
// WriteCellPng draws each cell as a 6x12 block, for looking at a capture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cloudplane::testing {

inline constexpr std::uint32_t kDefaultColour = 0xFF000000u;

struct CellPicture {
  int columns = 0;
  int rows = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * columns + x)]; }
};

// The xterm palette's entries 16-255 (the colour cube and the greys).
std::uint32_t XtermColour(int index);

class TerminalModel {
 public:
  TerminalModel(int columns, int rows);
  // False at a byte sequence it doesn't know how to show.
  bool Feed(const std::string& bytes);
  const CellPicture& Picture() const { return picture_; }

 private:
  CellPicture picture_;
  int row_ = 0;
  int column_ = 0;
  std::uint32_t foreground_ = kDefaultColour;
  std::uint32_t background_ = kDefaultColour;
};

std::optional<CellPicture> ParseCapture(const std::string& text, int columns, int rows);

bool WriteCellPng(const CellPicture& picture, const std::string& path);

}  // namespace cloudplane::testing
