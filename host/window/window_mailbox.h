// WindowMailbox: what the emulation thread and the window thread hand over.
//
// The emulation side publishes each new picture (the newest replaces one not
// yet taken) with the frame it shows and when that frame was due, asks once
// for the window to be shown and finally reports the exit code; the window
// side takes the newest picture and frame, posts keystrokes, asks for
// screenshots (F12), hears what became of them, and pauses and resumes the flight (Pause). The emulation
// side holds the flight while it is paused (HoldWhilePaused). For the
// remastered view the window side asks for the scene, which the emulation
// side builds at its next refresh in graphics (on its own thread, where the
// map may be built again) and hands over.
// All calls are thread-safe. `wake` runs, outside the lock, whenever the
// window side has something new to look at, so it can sleep until then.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "screen/newest_picture.h"

namespace cloudplane {

class RemasterScene;

class WindowMailbox {
 public:
  using Picture = NewestPicture::Pixels;
  // A frame shown: its FrameCounter and when it was due, in seconds of the
  // steady clock.
  struct Frame {
    std::int32_t counter;
    double dueSeconds;
  };
  using Scene = std::shared_ptr<const RemasterScene>;

  explicit WindowMailbox(std::function<void()> wake) : wake_(std::move(wake)) {}

  // Emulation side. PublishPicture swaps `picture` with the mailbox's buffer,
  // so the caller gets a buffer of the same size back to draw the next one.
  void PublishPicture(Picture& picture);
  void PublishFrame(Frame frame);
  bool SceneRequested() const;
  void PublishScene(Scene scene);
  void RequestShow();
  std::vector<std::uint16_t> TakeKeys();
  void Finish(int exitCode);
  bool TakeScreenshotRequest();
  // What the window says once F12's file is written (or not).
  void PublishScreenshotNotice(std::string notice);
  // While paused: waits until the flight resumes, a screenshot is asked
  // for or `timeout` passes, and tells whether it is still paused. Not
  // paused: returns false at once.
  bool HoldWhilePaused(std::chrono::milliseconds timeout);

  // Window side. TakePicture swaps in the newest picture when there is one not
  // taken yet.
  bool PictureWaiting() const;
  bool TakePicture(Picture& picture);
  std::optional<Frame> TakeFrame();
  void RequestScene();
  Scene TakeScene();
  bool TakeShowRequest();
  void PostKey(std::uint16_t keystroke);
  void RequestScreenshot();
  std::optional<std::string> TakeScreenshotNotice();
  void SetPaused(bool paused);
  bool Paused() const;
  std::optional<int> Finished() const;

 private:
  void Wake() {
    if (wake_) wake_();
  }

  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::condition_variable holdChanged_;  // a resume or a screenshot asked for
  NewestPicture newest_;
  std::optional<Frame> frame_;
  bool sceneRequested_ = false;
  Scene scene_;
  bool showRequested_ = false;
  bool screenshotRequested_ = false;
  std::optional<std::string> screenshotNotice_;
  bool paused_ = false;
  std::vector<std::uint16_t> keys_;
  std::optional<int> exitCode_;
};

}  // namespace cloudplane
