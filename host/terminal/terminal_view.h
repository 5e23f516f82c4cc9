// TerminalView: the picture a terminal run shows, drawn at the terminal's
// size. The writer (terminal_writer.h) never knows which view it draws.
//
// TakeNew() takes the newest picture to show when there is one the writer
// hasn't drawn yet; Draw() then draws the picture taken last into `width` x
// `height` pixels (0x00RRGGBB): the 4:3 picture fitted and centred, black
// around it, for cells (two pixels a cell, each the average of what it
// covers) or for the terminal's own pixels. Offered() counts the pictures
// the view has had to show, drawn or not; WaitMilliseconds() is how long
// the writer may sleep before TakeNew() can have a new one without a
// wake-up (-1: not before one). All are called on the writer's thread.
//
// ClassicTerminalView is the exact view: the newest screen the program drew
// (from the PictureSlot), box-filtered to cells or, in pixels, each pixel
// the screen pixel under it. The remastered view (remaster_terminal_view.h)
// draws the plane at the moment of each picture behind the same calls.
#pragma once

#include <cstdint>

#include "host/terminal/picture_slot.h"
#include "host/terminal/screen_scaler.h"

namespace cloudplane {

class TerminalView {
 public:
  virtual ~TerminalView() = default;
  virtual bool TakeNew() = 0;
  virtual void Draw(int width, int height, std::uint32_t* pixels, bool cells) = 0;
  virtual int Offered() const = 0;
  virtual int WaitMilliseconds() const { return -1; }
};

class ClassicTerminalView final : public TerminalView {
 public:
  explicit ClassicTerminalView(PictureSlot& slot);
  bool TakeNew() override;
  void Draw(int width, int height, std::uint32_t* pixels, bool cells) override;
  int Offered() const override { return slot_.Published(); }

 private:
  PictureSlot& slot_;
  PictureSlot::Screen screen_;
  ScreenScaler scaler_;
};

}  // namespace cloudplane
