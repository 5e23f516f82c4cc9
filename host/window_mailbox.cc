/*
 * Carries screens, a show request and the exit code from the emulation thread to the window
 * thread, and keystrokes back, all under mutex_. Wake is called after the lock is released, so the
 * woken thread need not wait for it.
 */
#include "host/window_mailbox.h"

#include <utility>

namespace cloudplane {

void WindowMailbox::PublishScreen(Screen& screen) {
  bool wasWaiting = false;
  {
    std::lock_guard lock(mutex_);
    // The swap copies no pixels: the caller gets the previous buffer back with stale contents, and
    // an untaken screen is replaced by the newer one.
    pending_.swap(screen);
    // Keeps the returned buffer large enough for the caller's next full drawing.
    if (screen.size() != pending_.size()) screen.resize(pending_.size());
    wasWaiting = std::exchange(screenWaiting_, true);
  }
  // A screen not yet taken has already woken the window side.
  if (!wasWaiting) Wake();
}

void WindowMailbox::RequestShow() {
  {
    std::lock_guard lock(mutex_);
    showRequested_ = true;
  }
  Wake();
}

std::vector<std::uint16_t> WindowMailbox::TakeKeys() {
  std::lock_guard lock(mutex_);
  return std::exchange(keys_, {});
}

void WindowMailbox::Finish(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    exitCode_ = exitCode;
  }
  Wake();
}

bool WindowMailbox::ScreenWaiting() const {
  std::lock_guard lock(mutex_);
  return screenWaiting_;
}

bool WindowMailbox::TakeScreen(Screen& screen) {
  std::lock_guard lock(mutex_);
  if (!screenWaiting_) return false;
  pending_.swap(screen);
  screenWaiting_ = false;
  return true;
}

bool WindowMailbox::TakeShowRequest() {
  std::lock_guard lock(mutex_);
  return std::exchange(showRequested_, false);
}

// Nothing is woken here: the emulation thread collects keys at its own next refresh.
void WindowMailbox::PostKey(std::uint16_t keystroke) {
  std::lock_guard lock(mutex_);
  keys_.push_back(keystroke);
}

std::optional<int> WindowMailbox::Finished() const {
  std::lock_guard lock(mutex_);
  return exitCode_;
}

}  // namespace cloudplane
