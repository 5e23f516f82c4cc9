// OverlayFont: the small monospaced font the window writes its overlay in
// (window_overlay.h): the printable ASCII characters `first` to `last`, each
// a cell of width x height 8-bit coverage values (0 clear, 255 ink), row by
// row. kOverlayFont is DejaVu Sans Mono, written by packaging/overlay_font.cc.
#pragma once

#include <cstddef>

namespace cloudplane {

struct OverlayFont {
  int width;
  int height;
  int first;
  int last;
  const unsigned char* cells;

  // The cell of character `c` (a blank for one the font lacks).
  const unsigned char* Cell(char c) const {
    const int code = static_cast<unsigned char>(c);
    const int index = code >= first && code <= last ? code - first : 0;
    return cells + static_cast<std::size_t>(index * width * height);
  }
};

extern const OverlayFont kOverlayFont;

}  // namespace cloudplane
