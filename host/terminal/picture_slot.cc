/*
 * Guards the newest screen, its count and the pending text with one mutex, released before wake_
 * runs so that the woken side can take them without waiting for the caller.
 */
#include "host/terminal/picture_slot.h"

#include <utility>

namespace cloudplane {

void PictureSlot::Publish(Screen& screen) {
  bool wasWaiting = false;
  {
    std::lock_guard lock(mutex_);
    wasWaiting = newest_.Publish(screen);
    ++published_;
  }
  // A screen not yet taken has already woken the writer.
  if (!wasWaiting && wake_) wake_();
}

void PictureSlot::PostText(std::string_view text) {
  {
    std::lock_guard lock(mutex_);
    text_ += text;
  }
  if (wake_) wake_();
}

bool PictureSlot::Take(Screen& screen) {
  std::lock_guard lock(mutex_);
  return newest_.Take(screen);
}

std::string PictureSlot::TakeText() {
  std::lock_guard lock(mutex_);
  // Leaves text_ empty, so text is handed over once.
  return std::exchange(text_, {});
}

int PictureSlot::Published() const {
  std::lock_guard lock(mutex_);
  return published_;
}

}  // namespace cloudplane
