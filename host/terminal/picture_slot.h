// PictureSlot: what the emulation thread hands the terminal's writer.
//
// The emulation side publishes each newly drawn screen (the newest replaces
// one not yet taken, so a terminal that can't keep up skips frames instead of
// queueing them) and posts the program's console text; the writer takes the
// newest screen and the text. `wake` runs, outside the lock, when there is
// something new. All calls are thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "screen/newest_picture.h"

namespace cloudplane {

class PictureSlot {
 public:
  using Screen = NewestPicture::Pixels;  // 320x200, 0x00RRGGBB

  explicit PictureSlot(std::function<void()> wake) : wake_(std::move(wake)) {}

  // Emulation side. Publish swaps `screen` with the slot's buffer, so the
  // caller gets one of the same size back for the next screen.
  void Publish(Screen& screen);
  void PostText(std::string_view text);

  // Writer side. Take swaps in the newest screen when there is one not yet
  // taken.
  bool Take(Screen& screen);
  std::string TakeText();
  // Screens published so far.
  int Published() const;

 private:
  std::function<void()> wake_;
  mutable std::mutex mutex_;
  NewestPicture newest_;
  int published_ = 0;
  std::string text_;
};

}  // namespace cloudplane
