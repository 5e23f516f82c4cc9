// FramePainter: how the terminal's writer turns the view's picture into a
// frame's bytes, in cells or in pixels.
//
// Reset() tells the painter the terminal's size (a new or resized screen,
// or one repainted after a suspend): the next Paint() draws everything.
// Paint() has the view draw its picture at the size the painter needs and
// appends the bytes that show it; Finish() appends what the terminal needs
// before the screen is left (the kitty picture's deletion). No OS calls.
//
// CellPainter: two pixels a cell, box-filtered, in the colour mode given
// (dithered to the 256-colour palette in that mode), only the cells that
// changed (CellEncoder).
//
// PixelPainter: the picture at the terminal's pixel size (columns x rows
// cells of cellWidth x cellHeight), shown as one image in the kitty
// graphics protocol or in sixel. Only the part that isn't black is sent:
// the rows and columns of cells that the picture's non-black pixels touch
// (the band of the plane; the rest of the screen is black cells, written
// once after each Reset() and again when that part moves). Sixel pictures
// keep off the last row, so that the terminal never scrolls, and within the
// largest sixel picture the terminal takes; a picture of more colours than
// sixel's registers (the remastered view) is reduced to a palette chosen
// from the first such picture and kept (sixel_palette.h), so its colours
// don't flicker between frames. Inside tmux the image goes
// through tmux's passthrough, after erasing the black cell under its first
// one, which brings the terminal's cursor to the pane's (tmux moves it only
// to draw).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/cell_encoder.h"
#include "host/terminal/graphics_choice.h"
#include "host/terminal/graphics_encoders.h"
#include "host/terminal/sixel_palette.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_view.h"

namespace cloudplane {

struct TerminalGeometry {
  int columns = 0;
  int rows = 0;
  int cellWidth = 0;  // pixels
  int cellHeight = 0;
  bool operator==(const TerminalGeometry&) const = default;
};

class FramePainter {
 public:
  virtual ~FramePainter() = default;
  virtual void Reset(const TerminalGeometry& geometry) = 0;
  virtual void Paint(TerminalView& view, std::string& out) = 0;
  virtual void Finish(std::string& /*out*/) {}
  // Frees the painter's pictures (after it ran out of memory).
  virtual void Release() = 0;
  virtual GraphicsProtocol Protocol() const = 0;
  // The picture's size in real pixels; 0x0 in cells.
  virtual int PixelWidth() const { return 0; }
  virtual int PixelHeight() const { return 0; }
};

class CellPainter final : public FramePainter {
 public:
  explicit CellPainter(ColourMode mode) : mode_(mode), encoder_(mode) {}
  void Reset(const TerminalGeometry& geometry) override;
  void Paint(TerminalView& view, std::string& out) override;
  void Release() override;
  GraphicsProtocol Protocol() const override { return GraphicsProtocol::kCells; }

 private:
  ColourMode mode_;
  CellEncoder encoder_;
  std::vector<std::uint32_t> pixels_;
};

// A limit of 0 is no limit.
struct SixelLimits {
  int maxWidth = 0;
  int maxHeight = 0;
};

class PixelPainter final : public FramePainter {
 public:
  PixelPainter(GraphicsProtocol protocol, bool tmux, ColourMode mode, SixelLimits limits)
      : protocol_(protocol), tmux_(tmux), mode_(mode), limits_(limits) {}
  void Reset(const TerminalGeometry& geometry) override;
  void Paint(TerminalView& view, std::string& out) override;
  void Finish(std::string& out) override;
  void Release() override;
  GraphicsProtocol Protocol() const override { return protocol_; }

  int PixelWidth() const override { return width_; }
  int PixelHeight() const override { return height_; }

 private:
  // Cells, as [first, end) on each axis.
  struct CellArea {
    int column = 0;
    int row = 0;
    int columnEnd = 0;
    int rowEnd = 0;
    bool operator==(const CellArea&) const = default;
  };
  CellArea NonBlackCells() const;
  void FillBlack(std::string& out) const;
  void MoveTo(int row, int column, std::string& out) const;

  GraphicsProtocol protocol_;
  bool tmux_;
  ColourMode mode_;
  SixelLimits limits_;
  TerminalGeometry geometry_;
  int width_ = 0;
  int height_ = 0;
  bool cleared_ = false;
  CellArea shown_;
  std::vector<std::uint32_t> canvas_;
  std::vector<std::uint32_t> image_;
  KittyEncoder kitty_;
  SixelPalette palette_;
};

}  // namespace cloudplane
