// WindowLoop: the window thread's side of the window host (window_host.h):
// events in, pictures out, until the run ends.
//
// Pacing: at each of the display's refreshes the window gets its picture,
// the wait first and then the drawing, so that drawing is never late for
// the moment it was for. Where presents wait for the display themselves
// (Window::PacedByDisplay) they set the pace; otherwise the loop wakes by
// the steady clock at the display's rate, on a fixed phase. In the exact
// view the picture is the newest screen, drawn only when there is a new one
// (or the window needs it again); in the remastered view (from the start,
// or after F2) it is the picture for the moment the refresh shows, painted
// once the scene has come.
//
// The window says what it is doing: its title names the view and whether
// the flight is paused (WindowTitle); for the first seconds of a run and on
// F1 the keys lie over the picture, and F12 and Pause show a short notice
// there (window_overlay.h). The overlay is the window's alone: the program
// never sees those keys, and screenshots are drawn without it.
//
//   WindowLoop loop(window, mailbox, painter, start);
//   loop.Run();
//   loop.Left();  // how the window was left, for the settings
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/window/remaster_painter.h"
#include "host/window/window.h"
#include "host/window/window_mailbox.h"
#include "screen/picture_layout.h"

namespace cloudplane {

// How the window starts, and where F12 writes.
struct WindowStart {
  bool remaster = false;
  Scaling scaling = Scaling::kSmooth;
  // The folder for F12's files, and whether to make it at the first one.
  std::string screenshotDir;
  bool makeScreenshotDir = false;
  // The keys shown for the first seconds (not in a screensaver's window).
  bool showKeys = true;
};

// How the window was left.
struct WindowLeft {
  bool remaster = false;
  Scaling scaling = Scaling::kSmooth;
  RemasterStyle style;
};

class WindowLoop {
 public:
  WindowLoop(Window& window, WindowMailbox& mailbox, RemasterPainter& painter, const WindowStart& start);

  void Run();

  // Whether a remastered screenshot asked for with F12 could not be written.
  bool ScreenshotFailed() const { return screenshotFailed_; }
  WindowLeft Left() const { return {remaster_, scaling_, painter_.Style()}; }
  // "N pictures presented in S s, R a second (D drawn, ...)": the presents
  // the window made from its first to its last, and the pictures it drew at
  // a refresh (the exact view presents only a screen that changed).
  std::string PresentsLine() const;
  bool Presented() const { return presentsAtFirst_ >= 0; }

 private:
  using Clock = std::chrono::steady_clock;

  bool Painting() const;
  bool Holding() const;
  int WaitMilliseconds() const;
  bool AtRefresh(Clock::time_point now) const;
  void NextRefresh(Clock::time_point now);
  void Present(Clock::time_point now);
  void Handle(const WindowEvent& event);
  void HandleHostKey(HostKey key);
  void WriteRemasteredScreenshot();
  void Notice(const std::string& text);
  void UpdateOverlay(Clock::time_point now);
  void UpdateTitle();

  Window& window_;
  WindowMailbox& mailbox_;
  RemasterPainter& painter_;
  WindowStart start_;
  bool screenshotFailed_ = false;
  std::array<WindowEvent, 64> events_{};
  WindowMailbox::Picture picture_;
  Clock::duration period_;
  bool pacedByDisplay_;
  Clock::time_point nextRefresh_{};
  bool havePicture_ = false;
  bool redraw_ = false;
  bool closeRequested_ = false;
  bool remaster_;
  Scaling scaling_;
  bool heldPicture_ = false;
  // The overlay: the keys until keysUntil_ (or on F1), a notice until
  // noticeUntil_, "paused" while paused; the lines and scale set last.
  bool keysShown_ = false;
  Clock::time_point keysUntil_{};
  std::string notice_;
  Clock::time_point noticeUntil_{};
  std::vector<std::string> overlayLines_;
  int overlayScale_ = 0;
  std::string title_;
  // The presents made, from the first one on.
  Clock::time_point firstPresent_{};
  Clock::time_point lastPresent_{};
  std::int64_t presentsAtFirst_ = -1;
  std::int64_t drawnSinceFirst_ = 0;  // pictures drawn, changed or not
};

// F12's file names, sortable in the flight's order: the exact view's frame
// -1499 is cloudplane-frame-0001.png (its place in the flight), the
// remastered view's moment T cloudplane-remastered-PPPP.PP.png (T + 1500).
// The same frame is the same picture, so its file is written again.
std::string ScreenshotName(const std::string& dir, bool remastered, double moment);

}  // namespace cloudplane
