// The window's overlay: what it says over the picture (its keys for the
// first seconds and on F1, a notice after F12, "paused"), as a picture for
// Window::SetOverlay, and the title that names the view and the state.
//
// DrawOverlay() writes `lines` in the overlay font (overlay_font.h), each
// character cell `scale` times its size, white on a translucent black box,
// and gives the box's 0xAARRGGBB pixels with its size; no lines, no
// pixels. OverlayScale() is the scale for a drawable `height` pixels high,
// so the text keeps its size on the screen. KeyLines() are the keys' lines;
// WindowTitle() is "cloudplane", then " — remastered" in that view and
// " — paused" (or ", paused") while the flight holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cloudplane {

struct OverlayPicture {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
};

OverlayPicture DrawOverlay(const std::vector<std::string>& lines, int scale);

int OverlayScale(int height);

std::vector<std::string> KeyLines();

std::string WindowTitle(bool remastered, bool paused);

}  // namespace cloudplane
