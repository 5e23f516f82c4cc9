#include "host/terminal/terminal_view.h"

#include "display/services.h"

namespace cloudplane {

ClassicTerminalView::ClassicTerminalView(PictureSlot& slot) : slot_(slot), screen_(kScreenPixels) {}

bool ClassicTerminalView::TakeNew() { return slot_.Take(screen_); }

void ClassicTerminalView::Draw(int width, int height, std::uint32_t* pixels, bool cells) {
  scaler_.Resize(width, height);
  if (cells) {
    scaler_.Scale(screen_.data(), pixels);
  } else {
    scaler_.ScaleNearest(screen_.data(), pixels);
  }
}

}  // namespace cloudplane
