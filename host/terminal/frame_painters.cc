#include "host/terminal/frame_painters.h"

#include <algorithm>
#include <cstddef>

#include "host/terminal/append_number.h"

namespace cloudplane {

void CellPainter::Reset(const TerminalGeometry& geometry) { encoder_.Reset(geometry.columns, geometry.rows); }

void CellPainter::Paint(TerminalView& view, std::string& out) {
  const int width = encoder_.Columns();
  const int height = 2 * encoder_.Rows();
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  view.Draw(width, height, pixels_.data(), true);
  // The dither is tied to the terminal's pixels, so a picture that holds
  // still keeps its pattern and its cells aren't written again.
  if (mode_ == ColourMode::kPalette256) DitherXterm256(pixels_.data(), width, height);
  encoder_.Encode(pixels_.data(), out);
}

void CellPainter::Release() {
  pixels_ = {};
  encoder_.Reset(0, 0);
}

void PixelPainter::Reset(const TerminalGeometry& geometry) {
  geometry_ = geometry;
  width_ = geometry.columns * geometry.cellWidth;
  // A sixel picture on the last row would scroll the screen as it ends.
  const int rows = protocol_ == GraphicsProtocol::kSixel ? std::max(geometry.rows - 1, 1) : geometry.rows;
  height_ = rows * geometry.cellHeight;
  if (protocol_ == GraphicsProtocol::kSixel) {
    if (limits_.maxWidth > 0) width_ = std::min(width_, limits_.maxWidth);
    if (limits_.maxHeight > 0) height_ = std::min(height_, limits_.maxHeight);
  }
  canvas_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  cleared_ = false;
  shown_ = {};
}

PixelPainter::CellArea PixelPainter::NonBlackCells() const {
  const auto width = static_cast<std::size_t>(width_);
  int top = height_;
  int bottom = -1;
  int left = width_;
  int right = -1;
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* row = canvas_.data() + static_cast<std::size_t>(y) * width;
    int first = 0;
    while (first < width_ && (row[first] & 0xFFFFFF) == 0) ++first;
    if (first == width_) continue;
    int last = width_ - 1;
    while ((row[last] & 0xFFFFFF) == 0) --last;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0) return {};
  const int cellWidth = geometry_.cellWidth;
  const int cellHeight = geometry_.cellHeight;
  return {left / cellWidth, top / cellHeight, right / cellWidth + 1, bottom / cellHeight + 1};
}

void PixelPainter::FillBlack(std::string& out) const {
  out += mode_ == ColourMode::kTrueColour ? "\x1b[0;48;2;0;0;0m" : "\x1b[0;48;5;16m";
  const std::string blanks(static_cast<std::size_t>(geometry_.columns), ' ');
  for (int row = 0; row < geometry_.rows; ++row) {
    out += "\x1b[";
    AppendNumber(row + 1, out);
    out += "H";
    out += blanks;
  }
}

void PixelPainter::MoveTo(int row, int column, std::string& out) const {
  out += "\x1b[";
  AppendNumber(row + 1, out);
  out += ';';
  AppendNumber(column + 1, out);
  out += 'H';
  // tmux moves the terminal's cursor only when it draws there, not for a
  // cursor move alone: erasing the (black) cell under the image's first one
  // brings it there before the passthrough.
  if (tmux_) out += "\x1b[X";
}

void PixelPainter::Paint(TerminalView& view, std::string& out) {
  view.Draw(width_, height_, canvas_.data(), false);
  CellArea area = NonBlackCells();
  // Where the picture crosses a partial cell at the canvas's edge.
  const int columnsInCanvas = width_ / geometry_.cellWidth;
  const int rowsInCanvas = height_ / geometry_.cellHeight;
  area.columnEnd = std::min(area.columnEnd, columnsInCanvas);
  area.rowEnd = std::min(area.rowEnd, rowsInCanvas);
  if (!cleared_ || !(area == shown_)) {
    // The rest of the screen black, and no picture left where the new one
    // doesn't reach.
    FillBlack(out);
    cleared_ = true;
    shown_ = area;
  }
  if (area.columnEnd <= area.column || area.rowEnd <= area.row) return;
  const int x = area.column * geometry_.cellWidth;
  const int y = area.row * geometry_.cellHeight;
  const int width = (area.columnEnd - area.column) * geometry_.cellWidth;
  const int height = (area.rowEnd - area.row) * geometry_.cellHeight;
  const std::uint32_t* first =
      canvas_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  MoveTo(area.row, area.column, out);
  if (protocol_ == GraphicsProtocol::kKitty) {
    kitty_.Encode(first, width, height, static_cast<std::size_t>(width_), tmux_, out);
    return;
  }
  if (EncodeSixel(first, width, height, static_cast<std::size_t>(width_), tmux_, out)) return;
  // Too many colours for the registers: the palette chosen from the first
  // such picture, in a copy.
  image_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    const std::uint32_t* source = first + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
    std::copy(source, source + width, image_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width));
  }
  if (!palette_.Chosen()) palette_.Choose(image_.data(), image_.size());
  palette_.Reduce(image_.data(), image_.size());
  EncodeSixel(image_.data(), width, height, static_cast<std::size_t>(width), tmux_, out);
}

void PixelPainter::Finish(std::string& out) {
  if (protocol_ == GraphicsProtocol::kKitty) KittyEncoder::Delete(tmux_, out);
}

void PixelPainter::Release() {
  canvas_ = {};
  image_ = {};
  kitty_ = {};
}

}  // namespace cloudplane
