// TerminalWriter: the thread that draws a terminal run's pictures.
//
// Start() runs it (false, with the reason, when no thread can be had); it
// writes the program's console text on the ordinary screen, then at the
// first picture switches to the alternate screen (kEnterScreen) and from
// then on draws each new picture of the view through the painter
// (frame_painters.h: the cells that changed, or the picture in pixels).
// Each frame's bytes are one synchronized update (between ESC [ ? 2026 h and
// l), so a terminal that has the mode never shows half a frame. Writes
// never block: while the terminal is still taking one frame's bytes, the
// newer pictures replace each other, so a slow terminal (a slow SSH link)
// shows a current picture rather than a backlog, and the pictures it never
// got are counted as dropped. A resize (SIGWINCH) repaints the current
// picture at the new size at once. The terminal's size in pixels is the
// window size ioctl's where it gives one, else the cell size found at the
// start (`cellWidth` x `cellHeight`, from the terminal's answers) times the
// cells.
//
// Stop() finishes the frame in flight, leaves the alternate screen (the
// painter's Finish() first), and joins the thread; it is idempotent, and
// the destructor calls it. A terminal that takes nothing (stopped with
// Ctrl+S, or a reader that stalls) is given a second; then what it never
// got is dropped (from the terminal's output queue too), output held by
// Ctrl+S is let go, and it is sent only the end of the cut sequence and the
// leaving of the screen. Stop() returns why the writer failed ("--terminal:
// out of memory ..."), empty when it didn't; Failed() tells it early, from
// any thread, so the run can end instead of flying on undrawn. Stats() are
// final after Stop(): frames drawn + frames dropped = pictures offered.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "host/process/thread.h"
#include "host/terminal/frame_painters.h"
#include "host/terminal/picture_slot.h"
#include "host/terminal/terminal_view.h"
#include "host/terminal/wake_pipe.h"

namespace cloudplane {

struct TerminalStats {
  int framesDrawn = 0;
  int framesDropped = 0;
  std::uint64_t bytesWritten = 0;
  double secondsShown = 0;  // from the first picture to the end
  TerminalGeometry geometry;
};

class TerminalWriter {
 public:
  // `fd` is the terminal, opened non-blocking (OpenTerminalOutput).
  TerminalWriter(int fd, TerminalView& view, PictureSlot& slot, FramePainter& painter, const WakePipe& wake,
                 int cellWidth, int cellHeight);
  ~TerminalWriter();
  TerminalWriter(const TerminalWriter&) = delete;
  TerminalWriter& operator=(const TerminalWriter&) = delete;

  bool Start(std::string& error);
  std::string Stop();
  bool Failed() const { return failed_; }
  TerminalStats Stats() const;

 private:
  void Run();
  void Draw();
  void LeaveScreen();
  void Measure();
  // Writes what is pending; false when the terminal can't take more now.
  bool WritePending();
  // Sleeps until the terminal takes more (when `forOutput`) or a wake-up;
  // `timeoutMs` -1 waits without limit.
  void Wait(bool forOutput, int timeoutMs) const;
  void DrawPicture();

  int fd_;
  TerminalView& view_;
  PictureSlot& slot_;
  FramePainter& painter_;
  const WakePipe& wake_;
  Thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> failed_{false};
  std::string error_;  // the thread's until it is joined

  // The writer thread's own.
  std::string pending_;
  std::size_t sent_ = 0;
  bool onScreen_ = false;     // the alternate screen is on
  bool havePicture_ = false;  // a picture was taken, to repaint on a resize
  bool frameInFlight_ = false;
  bool gone_ = false;  // the terminal hung up: nothing more can be shown
  int cellWidth_;
  int cellHeight_;
  TerminalGeometry geometry_;
  std::chrono::steady_clock::time_point firstShown_{};
  TerminalStats stats_;
};

}  // namespace cloudplane
