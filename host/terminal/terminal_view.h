// TerminalView: the picture a terminal run shows, drawn at the terminal's
// size. The writer (terminal_writer.h) never knows which view it draws.
//
// TakeNew() takes the newest picture to show when there is one the writer
// hasn't drawn yet; Draw() then draws the picture taken last into `width` x
// `height` pixels (two a cell, 0x00RRGGBB): the 4:3 picture fitted and
// centred, black around it. Both are called on the writer's thread.
//
// ClassicTerminalView is the exact view: the newest screen the program drew
// (from the PictureSlot), box-filtered to the picture. Another view, such as
// the remastered plane at the frame counter of the moment, draws its own
// picture at that size behind the same two calls.
#pragma once

#include <cstdint>

#include "host/terminal/picture_slot.h"
#include "host/terminal/screen_scaler.h"

namespace cloudplane {

class TerminalView {
 public:
  virtual ~TerminalView() = default;
  virtual bool TakeNew() = 0;
  virtual void Draw(int width, int height, std::uint32_t* pixels) = 0;
};

class ClassicTerminalView final : public TerminalView {
 public:
  explicit ClassicTerminalView(PictureSlot& slot);
  bool TakeNew() override;
  void Draw(int width, int height, std::uint32_t* pixels) override;

 private:
  PictureSlot& slot_;
  PictureSlot::Screen screen_;
  ScreenScaler scaler_;
};

}  // namespace cloudplane
