#include "screen/shown_frame.h"

#include "screen/screen_pixels.h"

namespace cloudplane {

const std::uint32_t* ShownFrame::Xrgb() const {
  if (!converted_) {
    xrgb_.resize(kScreenPixels);
    ScreenToXrgb(pc_.Video(), pc_.Dac(), xrgb_.data());
    converted_ = true;
  }
  return xrgb_.data();
}

void FrameObserver::OnRefresh(const VirtualPc& pc, bool videoWritten) {
  const bool isNew = tracker_.Refresh(pc, videoWritten);
  OnFrame(ShownFrame(pc, videoWritten, isNew, tracker_, xrgb_));
}

void FrameFeed::OnRefresh(const VirtualPc& pc, bool videoWritten) {
  const bool isNew = tracker_.Refresh(pc, videoWritten);
  const ShownFrame frame(pc, videoWritten, isNew, tracker_, xrgb_);
  for (FrameObserver* observer : observers_) observer->OnFrame(frame);
}

void FrameFeed::OnConsole(std::string_view text) {
  for (FrameObserver* observer : observers_) observer->OnConsole(text);
}

void FrameFeed::OnStandardOutput(std::string_view text) {
  for (FrameObserver* observer : observers_) observer->OnStandardOutput(text);
}

}  // namespace cloudplane
