#include "host/terminal/terminal_writer.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <string_view>

#include "host/terminal/terminal_output.h"
#include "host/terminal/terminal_restore.h"

namespace cloudplane {
namespace {

// How long a stopping writer waits for a terminal that takes nothing.
constexpr auto kStopPatience = std::chrono::seconds(1);

// CAN: ends an escape sequence cut short.
constexpr char kCancel = '\x18';

// A frame's bytes, shown at once by a terminal with synchronized updates.
constexpr std::string_view kBeginFrame = "\x1b[?2026h";
constexpr std::string_view kEndFrame = "\x1b[?2026l";

// A cell's size where nothing tells it.
constexpr int kDefaultCellWidth = 8;
constexpr int kDefaultCellHeight = 16;

}  // namespace

TerminalWriter::TerminalWriter(int fd, TerminalView& view, PictureSlot& slot, FramePainter& painter,
                               const WakePipe& wake, int cellWidth, int cellHeight)
    : fd_(fd),
      view_(view),
      slot_(slot),
      painter_(painter),
      wake_(wake),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight) {}

TerminalWriter::~TerminalWriter() { Stop(); }

bool TerminalWriter::Start(std::string& error) {
  return thread_.Start([this] { Run(); }, kThreadStackBytes, error);
}

std::string TerminalWriter::Stop() {
  if (thread_.Started()) {
    stopping_ = true;
    wake_.Notify();
    const std::string failure = thread_.Join();
    if (error_.empty() && !failure.empty()) error_ = failure;
  }
  return error_;
}

TerminalStats TerminalWriter::Stats() const {
  TerminalStats stats = stats_;
  stats.framesDropped = view_.Offered() - stats.framesDrawn;
  return stats;
}

void TerminalWriter::Run() {
  try {
    Draw();
  } catch (const std::bad_alloc&) {
    // The screen is still left below, with what memory the pictures held.
    error_ = "--terminal: out of memory for a terminal of ";
    error_.append(std::to_string(geometry_.columns)).append("x").append(std::to_string(geometry_.rows));
    error_.append(" cells");
    painter_.Release();
    failed_ = true;
    wake_.Notify();
  }
  LeaveScreen();
}

void TerminalWriter::Measure() {
  int pixelWidth = 0;
  int pixelHeight = 0;
  TerminalSize(fd_, geometry_.columns, geometry_.rows, pixelWidth, pixelHeight);
  if (pixelWidth >= geometry_.columns && pixelHeight >= geometry_.rows) {
    // Borders round the text area are part of the window's pixels.
    cellWidth_ = pixelWidth / geometry_.columns;
    cellHeight_ = pixelHeight / geometry_.rows;
  }
  geometry_.cellWidth = cellWidth_ > 0 ? cellWidth_ : kDefaultCellWidth;
  geometry_.cellHeight = cellHeight_ > 0 ? cellHeight_ : kDefaultCellHeight;
}

void TerminalWriter::Draw() {
  Measure();
  std::chrono::steady_clock::time_point giveUp{};
  for (;;) {
    if (!WritePending()) {
      int timeoutMs = -1;
      if (stopping_) {
        if (giveUp == std::chrono::steady_clock::time_point{})
          giveUp = std::chrono::steady_clock::now() + kStopPatience;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        timeoutMs = static_cast<int>(left.count());
      }
      Wait(true, timeoutMs);
      continue;
    }
    // Everything written: the frame in flight is on the terminal (unless
    // the terminal went away meanwhile).
    if (frameInFlight_ && !gone_) ++stats_.framesDrawn;
    frameInFlight_ = false;
    if (stopping_) return;

    if (const std::string text = slot_.TakeText(); !text.empty() && !onScreen_) {
      // The text screen is the ordinary one; once the flight is on, a
      // looping run's later console text isn't shown.
      pending_ = text;
      continue;
    }
    if (TakeResize()) {
      Measure();
      if (onScreen_) {
        painter_.Reset(geometry_);
        if (havePicture_) DrawPicture();
      }
      continue;
    }
    if (view_.TakeNew()) {
      if (gone_) continue;  // nowhere to draw it: dropped
      if (!onScreen_) {
        pending_ = kEnterScreen;
        onScreen_ = true;
        firstShown_ = std::chrono::steady_clock::now();
        RememberScreen(fd_);
        painter_.Reset(geometry_);
      }
      havePicture_ = true;
      frameInFlight_ = true;
      DrawPicture();
      continue;
    }
    Wait(false, view_.WaitMilliseconds());
  }
}

void TerminalWriter::LeaveScreen() {
  if (onScreen_ && !gone_) {
    const bool stalled = !pending_.empty();
    if (stalled) {
      // A terminal that stopped taking bytes: the rest of the frame is
      // dropped, with what the terminal's queue still holds; output held
      // with Ctrl+S goes on again, since the run is over; and CAN ends the
      // sequence the terminal got part of, so that the leaving comes next.
      pending_.clear();
      sent_ = 0;
      tcflush(fd_, TCOFLUSH);
      // Output held by Ctrl+S (IXON) is let go by the pair: TCOON alone
      // undoes only a TCOOFF.
      tcflow(fd_, TCOOFF);
      tcflow(fd_, TCOON);
    }
    pending_.clear();
    if (stalled) pending_.push_back(kCancel);
    painter_.Finish(pending_);
    pending_.append(kLeaveScreen.data(), kLeaveScreen.size());
    const auto deadline = std::chrono::steady_clock::now() + kStopPatience;
    while (!WritePending() && std::chrono::steady_clock::now() < deadline) Wait(true, 50);
  }
  if (onScreen_) {
    stats_.secondsShown = std::chrono::duration<double>(std::chrono::steady_clock::now() - firstShown_).count();
  }
  stats_.geometry = geometry_;
  ForgetScreen();
}

bool TerminalWriter::WritePending() {
  while (sent_ < pending_.size()) {
    if (gone_) break;
    const ssize_t n = write(fd_, pending_.data() + sent_, pending_.size() - sent_);
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
      stats_.bytesWritten += static_cast<std::uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return false;
    } else {
      gone_ = true;  // hung up (EIO) or closed
    }
  }
  pending_.clear();
  sent_ = 0;
  return true;
}

void TerminalWriter::Wait(bool forOutput, int timeoutMs) const {
  pollfd fds[2] = {{wake_.ReadEnd(), POLLIN, 0}, {fd_, POLLOUT, 0}};
  poll(fds, forOutput ? 2 : 1, timeoutMs);
  if ((fds[0].revents & POLLIN) != 0) wake_.Drain();
}

void TerminalWriter::DrawPicture() {
  pending_.append(kBeginFrame);
  painter_.Paint(view_, pending_);
  pending_.append(kEndFrame);
}

}  // namespace cloudplane
