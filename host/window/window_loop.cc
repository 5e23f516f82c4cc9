#include "host/window/window_loop.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "driver/demo.h"
#include "host/platform/errors.h"
#include "host/platform/user_folders.h"
#include "host/window/window_overlay.h"
#include "machine/bios_keys.h"
#include "screen/remaster_view.h"

namespace cloudplane {
namespace {

// How long the keys show at the start, and a notice after F12.
constexpr std::chrono::seconds kKeysShown{6};
constexpr std::chrono::seconds kNoticeShown{3};

double Seconds(std::chrono::steady_clock::time_point time) {
  return std::chrono::duration<double>(time.time_since_epoch()).count();
}

}  // namespace

std::string ScreenshotName(const std::string& dir, bool remastered, double moment) {
  // The place in the flight, counted from 1 at its first frame.
  const double place = moment - kFirstFrame + 1;
  char stem[64];
  if (remastered) {
    std::snprintf(stem, sizeof stem, "cloudplane-remastered-%07.2f", place);
  } else {
    std::snprintf(stem, sizeof stem, "cloudplane-frame-%04d", static_cast<int>(place));
  }
  return (dir.empty() ? std::string() : dir + "/") + stem + ".png";
}

WindowLoop::WindowLoop(Window& window, WindowMailbox& mailbox, RemasterPainter& painter, const WindowStart& start)
    : window_(window),
      mailbox_(mailbox),
      painter_(painter),
      start_(start),
      picture_(kScreenPixels),
      period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / window.DisplayHz()))),
      pacedByDisplay_(window.PacedByDisplay()),
      remaster_(start.remaster),
      scaling_(start.scaling) {
  if (remaster_) mailbox_.RequestScene();
}

bool WindowLoop::Painting() const { return remaster_ && painter_.Ready() && window_.Shown(); }

// Paused, with the held picture on the window as it should be.
bool WindowLoop::Holding() const { return heldPicture_ && !redraw_ && mailbox_.Paused(); }

// Sleep until an event, the overlay's next change, or the refresh at which
// a picture is due: always in the remastered view, and in the exact view
// when a new screen is waiting or the window needs drawing again.
int WindowLoop::WaitMilliseconds() const {
  const Clock::time_point now = Clock::now();
  const bool due =
      Painting() ? !Holding() : window_.Shown() && (mailbox_.PictureWaiting() || (redraw_ && havePicture_));
  std::optional<Clock::time_point> until;
  if (due) until = pacedByDisplay_ ? now : nextRefresh_;
  if (keysShown_ && keysUntil_ != Clock::time_point{}) until = std::min(until.value_or(keysUntil_), keysUntil_);
  if (!notice_.empty()) until = std::min(until.value_or(noticeUntil_), noticeUntil_);
  if (!until) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool WindowLoop::AtRefresh(Clock::time_point now) const { return pacedByDisplay_ || now >= nextRefresh_; }

// The refresh after `now`, on the phase of the ones before.
void WindowLoop::NextRefresh(Clock::time_point now) {
  if (pacedByDisplay_) return;
  nextRefresh_ += period_;
  if (nextRefresh_ <= now) nextRefresh_ += period_ * ((now - nextRefresh_) / period_ + 1);
}

void WindowLoop::Run() {
  while (!mailbox_.Finished()) {
    const int count = window_.WaitEvents(WaitMilliseconds(), events_.data(), static_cast<int>(events_.size()));
    for (int i = 0; i < count; ++i) Handle(events_[static_cast<std::size_t>(i)]);
    const Clock::time_point now = Clock::now();
    if (mailbox_.TakeShowRequest()) {
      window_.Show();
      if (start_.showKeys) {
        keysShown_ = true;
        keysUntil_ = now + kKeysShown;
      }
    }
    if (auto scene = mailbox_.TakeScene()) painter_.SetScene(std::move(scene));
    if (const auto frame = mailbox_.TakeFrame()) painter_.FrameShown(frame->counter, frame->dueSeconds);
    if (auto written = mailbox_.TakeScreenshotNotice()) Notice(*written);
    UpdateOverlay(now);
    UpdateTitle();
    if (AtRefresh(now)) Present(now);
  }
}

void WindowLoop::Present(Clock::time_point now) {
  bool presented = false;
  if (Painting()) {
    // The newest screen is kept for a switch back to the exact view.
    if (mailbox_.TakePicture(picture_)) havePicture_ = true;
    if (!Holding()) {
      // Paused, the picture stays at its moment while the flight holds,
      // drawn again only when the window needs it. A present that waits for
      // the display shows the picture a refresh from now; otherwise it shows
      // at the refresh it was drawn for.
      const bool paused = mailbox_.Paused();
      // Woken a little late, the picture is still the one for its refresh,
      // so that the moments shown stay evenly spaced.
      const double shownAt = pacedByDisplay_ ? Seconds(now) + std::chrono::duration<double>(period_).count()
                                             : Seconds(now - nextRefresh_ < period_ ? nextRefresh_ : now);
      painter_.Paint(window_, shownAt, paused);
      heldPicture_ = paused;
      redraw_ = false;
      presented = true;
    }
  } else {
    const bool fresh = mailbox_.TakePicture(picture_);
    havePicture_ = havePicture_ || fresh;
    if ((fresh || redraw_) && havePicture_ && window_.Shown()) {
      window_.Draw(picture_.data(), redraw_);
      redraw_ = false;
      presented = true;
    }
  }
  if (!presented) return;
  NextRefresh(now);
  const Clock::time_point at = Clock::now();
  if (presentsAtFirst_ < 0) {
    presentsAtFirst_ = window_.Presents();
    firstPresent_ = at;
  } else {
    ++drawnSinceFirst_;
  }
  lastPresent_ = at;
}

std::string WindowLoop::PresentsLine() const {
  const std::int64_t presents = presentsAtFirst_ < 0 ? 0 : window_.Presents() - presentsAtFirst_;
  const double seconds = std::chrono::duration<double>(lastPresent_ - firstPresent_).count();
  char line[192];
  std::snprintf(line, sizeof line,
                "%lld pictures presented in %.3f s, %.1f a second (%lld drawn, the rest unchanged; display %.3g Hz, %s)",
                static_cast<long long>(presents), seconds, seconds > 0 ? static_cast<double>(presents) / seconds : 0.0,
                static_cast<long long>(drawnSinceFirst_), window_.DisplayHz(),
                pacedByDisplay_ ? "paced by the display" : "paced by the clock");
  return line;
}

void WindowLoop::Handle(const WindowEvent& event) {
  switch (event.kind) {
    case WindowEvent::Kind::kClose:
      mailbox_.SetPaused(false);
      // Escape: the program only asks whether a keystroke is waiting.
      if (!closeRequested_) mailbox_.PostKey(kEscapeKeystroke);
      closeRequested_ = true;
      break;
    case WindowEvent::Kind::kRedraw:
      redraw_ = true;
      break;
    case WindowEvent::Kind::kKeystroke:
      // As on a PC, the key that ends a pause is not queued.
      if (mailbox_.Paused()) {
        mailbox_.SetPaused(false);
      } else {
        mailbox_.PostKey(event.keystroke);
      }
      break;
    case WindowEvent::Kind::kHostKey:
      if (!event.repeat) HandleHostKey(event.hostKey);
      redraw_ = true;
      break;
  }
}

void WindowLoop::HandleHostKey(HostKey key) {
  switch (key) {
    case HostKey::kToggleFullscreen:
      window_.ToggleFullscreen();
      break;
    case HostKey::kToggleView:
      remaster_ = !remaster_;
      if (remaster_ && !painter_.HasScene()) mailbox_.RequestScene();
      break;
    case HostKey::kNextFraming:
      // The framing stays the painter's, through F2 and back.
      if (remaster_) painter_.NextFraming();
      break;
    case HostKey::kToggleScaling:
      scaling_ = scaling_ == Scaling::kSmooth ? Scaling::kInteger : Scaling::kSmooth;
      window_.SetScaling(scaling_);
      Notice(scaling_ == Scaling::kSmooth ? "smooth scaling" : "whole-number scaling");
      break;
    case HostKey::kScreenshot:
      if (Painting()) {
        WriteRemasteredScreenshot();
      } else {
        mailbox_.RequestScreenshot();
      }
      break;
    case HostKey::kPause:
      mailbox_.SetPaused(!mailbox_.Paused());
      break;
    case HostKey::kHelp:
      keysShown_ = !keysShown_;
      keysUntil_ = {};
      break;
    case HostKey::kNone:
      break;
  }
}

// F12 in the remastered view: the picture shown, beside the exact view's.
void WindowLoop::WriteRemasteredScreenshot() {
  std::string error;
  if (start_.makeScreenshotDir && !MakeFolders(start_.screenshotDir, error)) {
    PrintError("cannot make " + start_.screenshotDir + ": " + error);
    Notice("cannot write the screenshot");
    screenshotFailed_ = true;
    return;
  }
  const std::string path = ScreenshotName(start_.screenshotDir, true, painter_.Counter());
  char moment[32];
  std::snprintf(moment, sizeof moment, "%.2f", painter_.Counter());
  if (painter_.WriteScreenshot(window_, path, error)) {
    PrintError(std::string("remastered picture at T ") + moment + " written to " + path);
    Notice("saved " + path.substr(path.find_last_of('/') + 1));
  } else {
    PrintError(error);
    Notice("cannot write the screenshot");
    screenshotFailed_ = true;
  }
}

void WindowLoop::Notice(const std::string& text) {
  notice_ = text;
  noticeUntil_ = Clock::now() + kNoticeShown;
}

void WindowLoop::UpdateOverlay(Clock::time_point now) {
  if (keysShown_ && keysUntil_ != Clock::time_point{} && now >= keysUntil_) {
    keysShown_ = false;
    keysUntil_ = {};
  }
  if (!notice_.empty() && now >= noticeUntil_) notice_.clear();
  if (!window_.Shown()) return;
  std::vector<std::string> lines;
  if (keysShown_) lines = KeyLines();
  if (mailbox_.Paused()) lines.emplace_back("paused: any key flies on");
  if (!notice_.empty()) lines.push_back(notice_);
  int width = 0;
  int height = 0;
  window_.DrawableSize(width, height);
  const int scale = OverlayScale(height);
  if (lines == overlayLines_ && scale == overlayScale_) return;
  overlayLines_ = lines;
  overlayScale_ = scale;
  const OverlayPicture overlay = DrawOverlay(lines, scale);
  window_.SetOverlay(overlay.pixels.empty() ? nullptr : overlay.pixels.data(), overlay.width, overlay.height);
  redraw_ = true;
}

void WindowLoop::UpdateTitle() {
  std::string title = WindowTitle(remaster_, mailbox_.Paused());
  if (title == title_) return;
  title_ = std::move(title);
  window_.SetTitle(title_.c_str());
}

}  // namespace cloudplane
