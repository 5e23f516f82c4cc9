#include "host/window/window_mailbox.h"

#include <utility>

namespace cloudplane {

void WindowMailbox::PublishPicture(Picture& picture) {
  bool wasWaiting = false;
  {
    std::lock_guard lock(mutex_);
    wasWaiting = newest_.Publish(picture);
  }
  // A picture not yet taken has already woken the window side.
  if (!wasWaiting) Wake();
}

// No wake here: the feed publishes the picture right after, and that wake covers both.
void WindowMailbox::PublishFrame(Frame frame) {
  std::lock_guard lock(mutex_);
  frame_ = frame;
}

bool WindowMailbox::SceneRequested() const {
  std::lock_guard lock(mutex_);
  return sceneRequested_;
}

void WindowMailbox::PublishScene(Scene scene) {
  {
    std::lock_guard lock(mutex_);
    scene_ = std::move(scene);
    // Cleared together with the hand-over, or the next refresh would build the scene again.
    sceneRequested_ = false;
  }
  Wake();
}

std::optional<WindowMailbox::Frame> WindowMailbox::TakeFrame() {
  std::lock_guard lock(mutex_);
  return std::exchange(frame_, std::nullopt);
}

void WindowMailbox::RequestScene() {
  std::lock_guard lock(mutex_);
  sceneRequested_ = true;
}

WindowMailbox::Scene WindowMailbox::TakeScene() {
  std::lock_guard lock(mutex_);
  return std::exchange(scene_, nullptr);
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

bool WindowMailbox::TakeScreenshotRequest() {
  std::lock_guard lock(mutex_);
  return std::exchange(screenshotRequested_, false);
}

void WindowMailbox::PublishScreenshotNotice(std::string notice) {
  {
    std::lock_guard lock(mutex_);
    screenshotNotice_ = std::move(notice);
  }
  Wake();
}

std::optional<std::string> WindowMailbox::TakeScreenshotNotice() {
  std::lock_guard lock(mutex_);
  return std::exchange(screenshotNotice_, std::nullopt);
}

bool WindowMailbox::HoldWhilePaused(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // A pending screenshot request ends the wait at once, so the caller must take it before calling
  // again or its loop would spin.
  holdChanged_.wait_for(lock, timeout, [this] { return !paused_ || screenshotRequested_; });
  return paused_;
}

bool WindowMailbox::PictureWaiting() const {
  std::lock_guard lock(mutex_);
  return newest_.Waiting();
}

bool WindowMailbox::TakePicture(Picture& picture) {
  std::lock_guard lock(mutex_);
  return newest_.Take(picture);
}

bool WindowMailbox::TakeShowRequest() {
  std::lock_guard lock(mutex_);
  return std::exchange(showRequested_, false);
}

// Notifies nobody: a key posted during a pause waits for the hold to end, so closing the window
// resumes the flight first.
void WindowMailbox::PostKey(std::uint16_t keystroke) {
  std::lock_guard lock(mutex_);
  keys_.push_back(keystroke);
}

void WindowMailbox::RequestScreenshot() {
  {
    std::lock_guard lock(mutex_);
    screenshotRequested_ = true;
  }
  holdChanged_.notify_all();
}

void WindowMailbox::SetPaused(bool paused) {
  {
    std::lock_guard lock(mutex_);
    paused_ = paused;
  }
  holdChanged_.notify_all();
}

bool WindowMailbox::Paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

// Read without clearing, as the window loop tests it every round and RunWindow needs the code
// afterwards.
std::optional<int> WindowMailbox::Finished() const {
  std::lock_guard lock(mutex_);
  return exitCode_;
}

}  // namespace cloudplane
