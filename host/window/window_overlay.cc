#include "host/window/window_overlay.h"

#include <algorithm>
#include <cstddef>

#include "host/window/overlay_font.h"

namespace cloudplane {

OverlayPicture DrawOverlay(const std::vector<std::string>& lines, int scale) {
  OverlayPicture overlay;
  if (lines.empty()) return overlay;
  scale = std::max(scale, 1);
  const OverlayFont& font = kOverlayFont;
  std::size_t columns = 0;
  for (const std::string& line : lines) columns = std::max(columns, line.size());
  const int cellWidth = font.width * scale;
  const int cellHeight = font.height * scale;
  const int padding = cellWidth;
  overlay.width = static_cast<int>(columns) * cellWidth + 2 * padding;
  overlay.height = static_cast<int>(lines.size()) * cellHeight + padding;
  // The box: black at three quarters.
  overlay.pixels.assign(static_cast<std::size_t>(overlay.width) * static_cast<std::size_t>(overlay.height),
                        0xC0000000u);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const int top = padding / 2 + static_cast<int>(row) * cellHeight;
    for (std::size_t column = 0; column < lines[row].size(); ++column) {
      const unsigned char* cell = font.Cell(lines[row][column]);
      const int left = padding + static_cast<int>(column) * cellWidth;
      for (int y = 0; y < cellHeight; ++y) {
        for (int x = 0; x < cellWidth; ++x) {
          const unsigned ink = cell[(y / scale) * font.width + x / scale];
          if (ink == 0) continue;
          // White over the box's black: the ink's share of white, more opaque.
          const unsigned alpha = 0xC0 + (0x3F * ink + 127) / 255;
          const unsigned level = (255 * ink + alpha / 2) / alpha;
          const std::size_t at = static_cast<std::size_t>(top + y) * static_cast<std::size_t>(overlay.width) +
                                 static_cast<std::size_t>(left + x);
          overlay.pixels[at] = (alpha << 24) | (level << 16) | (level << 8) | level;
        }
      }
    }
  }
  return overlay;
}

int OverlayScale(int height) { return std::clamp(height / 540, 1, 8); }

std::vector<std::string> KeyLines() {
  return {
      "F1     these keys",
      "F2     exact or remastered view",
      "F3     remastered framing",
      "F4     smooth or whole-number scaling",
      "F11    fullscreen",
      "F12    screenshot",
      "Pause  hold the flight",
      "any other key ends the flight",
  };
}

std::string WindowTitle(bool remastered, bool paused) {
  std::string title = "cloudplane";
  if (remastered) title += " \u2014 remastered";
  if (paused) title += remastered ? ", paused" : " \u2014 paused";
  return title;
}

}  // namespace cloudplane
