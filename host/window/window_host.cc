#include "host/window/window_host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "host/capture/screenshots.h"
#include "host/platform/atomic_file.h"
#include "host/platform/errors.h"
#include "host/platform/folder_check.h"
#include "host/platform/signals.h"
#include "host/process/exit_codes.h"
#include "host/process/steady_clock.h"
#include "host/process/thread.h"
#include "host/session.h"
#include "host/window/remaster_painter.h"
#include "host/window/window_icon.h"
#include "host/window/window_mailbox.h"
#include "host/window/window_module.h"
#include "machine/bios_keys.h"
#include "host/window/window_options.h"
#include "machine/virtual_pc.h"
#include "screen/remaster_view.h"
#include "screen/screen_pixels.h"
#include "screen/shown_frame.h"

namespace cloudplane {
namespace {

double Seconds(std::chrono::nanoseconds time) { return std::chrono::duration<double>(time).count(); }

// The emulation thread's side: paces the refreshes in mode 13h, hands each
// newly drawn screen to the window with its frame and the moment it was due,
// builds the remastered view's scene when the window asks for it, takes the
// screenshots F12 asks for, holds the flight while it is paused and queues
// the keys it was given.
class WindowFeed final : public FrameObserver {
 public:
  WindowFeed(VirtualPc& pc, WindowMailbox& mailbox, const Options& options)
      : pc_(pc), mailbox_(mailbox), canvas_(kScreenPixels), screenshotDir_(options.screenshotDir), seed_(options.seed) {
    if (options.fps) pacer_.emplace(*options.fps, clock_);
  }

  void OnFrame(const ShownFrame& frame) override {
    const bool newFrame = frame.IsNew();
    framesShown_ = frame.FramesShown();
    lastFrame_ = frame.FrameCounter();
    if (pc_.Mode() == kModeGraphics) {
      if (pacer_) pacer_->Wait();
      // In graphics the program has built its map and loaded the DAC.
      if (mailbox_.SceneRequested()) {
        mailbox_.PublishScene(std::make_shared<const RemasterScene>(BuildRemasterScene(seed_, pc_.Dac())));
      }
      if (newFrame) {
        const double due = Seconds(pacer_ ? pacer_->LastDue() : clock_.Now());
        mailbox_.PublishFrame({lastFrame_, due});
        std::copy_n(frame.Xrgb(), canvas_.size(), canvas_.begin());
        mailbox_.PublishPicture(canvas_);
      }
      if (!shown_) {
        mailbox_.RequestShow();
        shown_ = true;
      }
    }
    TakeScreenshot();
    // Paused, the program waits inside this refresh, as it would in the
    // BIOS; after a pause of more than a moment the pacer starts afresh.
    while (mailbox_.HoldWhilePaused(std::chrono::milliseconds(50)) && StopSignal() == 0) TakeScreenshot();
    for (const std::uint16_t key : mailbox_.TakeKeys()) pc_.QueueKey(key);
  }

  // Whether a screenshot asked for with F12 could not be written.
  bool ScreenshotFailed() const { return screenshotFailed_; }

 private:
  void TakeScreenshot() {
    if (!mailbox_.TakeScreenshotRequest()) return;
    if (pc_.Mode() != kModeGraphics || framesShown_ == 0) return;
    const std::string name = "cloudplane-" + std::to_string(lastFrame_) + ".png";
    const std::string path = screenshotDir_.empty() ? name : screenshotDir_ + "/" + name;
    AtomicFile file;
    std::string error;
    if (file.Open(path, error) && WriteScreenPng(pc_, file, error)) {
      PrintError("frame " + std::to_string(lastFrame_) + " written to " + path);
    } else {
      PrintError(error);
      screenshotFailed_ = true;
    }
  }

  VirtualPc& pc_;
  WindowMailbox& mailbox_;
  WindowMailbox::Picture canvas_;
  SteadyClock clock_;
  std::optional<Pacer> pacer_;
  int framesShown_ = 0;
  std::int32_t lastFrame_ = 0;
  std::string screenshotDir_;
  std::uint32_t seed_;
  bool shown_ = false;
  bool screenshotFailed_ = false;
};

// The window thread's side: events in, pictures out, until the run ends. In
// the exact view it draws each new screen; in the remastered view (from the
// start with --view remaster, or after F2) it paints a picture for every
// display refresh once the scene has come.
class WindowLoop {
 public:
  WindowLoop(Window& window, WindowMailbox& mailbox, RemasterPainter& painter, const Options& options)
      : window_(window),
        mailbox_(mailbox),
        painter_(painter),
        screenshotDir_(options.screenshotDir),
        picture_(kScreenPixels),
        period_(1.0 / window.DisplayHz()),
        // A little under the display's period, so a present that waited for
        // vsync never makes the next one miss its own.
        minInterval_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(0.9 * period_))),
        remaster_(options.view == ViewKind::kRemaster) {
    if (remaster_) mailbox_.RequestScene();
  }

  // Whether a remastered screenshot asked for with F12 could not be written.
  bool ScreenshotFailed() const { return screenshotFailed_; }

  void Run() {
    while (!mailbox_.Finished()) {
      const int count = window_.WaitEvents(WaitMilliseconds(), events_.data(), static_cast<int>(events_.size()));
      for (int i = 0; i < count; ++i) Handle(events_[static_cast<std::size_t>(i)]);
      if (mailbox_.TakeShowRequest()) window_.Show();
      if (auto scene = mailbox_.TakeScene()) painter_.SetScene(std::move(scene));
      if (const auto frame = mailbox_.TakeFrame()) painter_.FrameShown(frame->counter, frame->dueSeconds);
      const Clock::time_point now = Clock::now();
      if (Painting()) {
        // The newest screen is kept for a switch back to the exact view.
        if (mailbox_.TakePicture(picture_)) havePicture_ = true;
        if (now >= nextPresent_ && !Holding()) {
          // Presents wait for vsync, so this picture is shown a display
          // period from now. Paused, the picture stays at its moment while
          // the flight holds, drawn again only when the window needs it.
          const bool paused = mailbox_.Paused();
          painter_.Paint(window_, std::chrono::duration<double>(now.time_since_epoch()).count() + period_, paused);
          heldPicture_ = paused;
          redraw_ = false;
          nextPresent_ = now + minInterval_;
        }
        continue;
      }
      if (now >= nextPresent_ && mailbox_.TakePicture(picture_)) {
        havePicture_ = true;
        redraw_ = true;
      }
      if (redraw_ && havePicture_ && window_.Shown()) {
        window_.Draw(picture_.data());
        redraw_ = false;
        nextPresent_ = Clock::now() + minInterval_;
      }
    }
  }

 private:
  // The steady clock, as the emulation side's pacer reads it.
  using Clock = std::chrono::steady_clock;

  bool Painting() const { return remaster_ && painter_.Ready() && window_.Shown(); }
  // Paused, with the held picture on the window as it should be.
  bool Holding() const { return heldPicture_ && !redraw_ && mailbox_.Paused(); }

  // Sleep until an event, or until the next picture is due: always in the
  // remastered view, and in the exact view when one is already waiting.
  int WaitMilliseconds() const {
    if ((!Painting() || Holding()) && !mailbox_.PictureWaiting()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextPresent_ - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  }

  void Handle(const WindowEvent& event) {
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

  void HandleHostKey(HostKey key) {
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
        if (remaster_) {
          painter_.NextFraming();
          redraw_ = true;
        }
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
      case HostKey::kNone:
        break;
    }
  }

  // F12 in the remastered view: the picture shown, as
  // cloudplane-T.png with T to two decimals, beside the exact view's files.
  void WriteRemasteredScreenshot() {
    char moment[32];
    std::snprintf(moment, sizeof moment, "%.2f", painter_.Counter());
    const std::string name = std::string("cloudplane-") + moment + ".png";
    const std::string path = screenshotDir_.empty() ? name : screenshotDir_ + "/" + name;
    std::string error;
    if (painter_.WriteScreenshot(window_, path, error)) {
      PrintError(std::string("remastered picture at T ") + moment + " written to " + path);
    } else {
      PrintError(error);
      screenshotFailed_ = true;
    }
  }

  Window& window_;
  WindowMailbox& mailbox_;
  RemasterPainter& painter_;
  std::string screenshotDir_;
  bool screenshotFailed_ = false;
  std::array<WindowEvent, 64> events_{};
  WindowMailbox::Picture picture_;
  double period_;
  Clock::duration minInterval_;
  Clock::time_point nextPresent_{};
  bool havePicture_ = false;
  bool redraw_ = false;
  bool closeRequested_ = false;
  bool remaster_;
  bool heldPicture_ = false;
};

// A screensaver's window: --window-id, or with --root the one in
// XSCREENSAVER_WINDOW (as X screensavers are started), else the root window
// (0). False with the reason when the variable holds no window id.
bool ScreensaverWindow(const Options& options, std::uint64_t& window, std::string& error) {
  window = 0;
  if (options.windowId) {
    window = *options.windowId;
    return true;
  }
  const char* variable = std::getenv("XSCREENSAVER_WINDOW");
  if (variable == nullptr || *variable == '\0') return true;
  const auto id = ParseWindowId(variable);
  if (!id) {
    error = std::string("XSCREENSAVER_WINDOW takes a window id, decimal or 0x hex, not '") + variable + "'";
    return false;
  }
  window = *id;
  return true;
}

std::string WindowName(std::uint64_t window) {
  if (window == 0) return "the root window";
  char name[32];
  std::snprintf(name, sizeof name, "window 0x%llx", static_cast<unsigned long long>(window));
  return name;
}

// The display went away under the window: nothing more can be shown, and
// the window system's library won't let the process go on. Leave nothing
// behind and say why.
[[noreturn]] void LoseDisplay(const char* reason) {
  CleanUpForExit();
  PrintError(reason);
  _exit(kExitFailure);
}

// F12 writes into --screenshot-dir: say at once when it can't.
bool CheckScreenshotDir(const std::string& dir) {
  if (dir.empty()) return true;
  const std::string problem = FolderProblem(dir);
  if (problem.empty()) return true;
  PrintError(CannotWrite(dir, problem));
  return false;
}

std::string WindowSize(int scale) {
  return "--scale " + std::to_string(scale) + " (" + std::to_string(scale * kScreenWidth) + "x" +
         std::to_string(scale * kScreenWidth * 3 / 4) + ")";
}

}  // namespace

int RunWindow(const Options& options) {
  InstallStopSignals();
  if (!CheckScreenshotDir(options.screenshotDir)) return kExitFailure;
  const std::vector<std::uint32_t> icon = WindowIcon(options.seed);
  std::string error;
  WindowSettings settings{options.scale, options.fullscreen, icon.data(), kWindowIconSide};
  settings.lostDisplay = LoseDisplay;
  if (options.Screensaver()) {
    settings.foreign = true;
    if (!ScreensaverWindow(options, settings.foreignWindow, error)) {
      PrintError(error);
      return kExitFailure;
    }
  }
  std::unique_ptr<Window> window = OpenWindow(settings, error);
  if (!window) {
    PrintError(settings.foreign ? "cannot draw into " + WindowName(settings.foreignWindow) + ": " + error
                                : "cannot open a window: " + error + "; try --headless");
    return kExitFailure;
  }
  if (options.scaleGiven && window->Scale() < options.scale) {
    PrintError(WindowSize(options.scale) + " does not fit the screen; the window opens at " +
               WindowSize(window->Scale()));
  }
  WindowMailbox mailbox([&window] { window->Wake(); });

  // On the heap: its video memory is too big for a small stack.
  const auto pc = std::make_unique<VirtualPc>(options.freeMemory);
  WindowFeed feed(*pc, mailbox, options);
  // A screensaver's text screen is nowhere: its window shows the flight only.
  SessionHost host;
  host.echoConsole = !options.Screensaver();
  RemasterPainter painter(options.Style(), options.fps);
  const bool remaster = options.view == ViewKind::kRemaster;
  // The view's threads before the run's, so that a refusal starts nothing.
  if (remaster && !painter.Start(error)) {
    PrintError(error);
    return kExitFailure;
  }
  Thread emulation;
  const auto run = [&] {
    // The window waits for an exit code, whatever ends the run; the thread
    // keeps what was thrown for the line that tells it.
    try {
      mailbox.Finish(RunSession(options, *pc, {&feed}, host));
    } catch (...) {
      mailbox.Finish(kExitFailure);
      throw;
    }
  };
  if (!emulation.Start(run, kThreadStackBytes, error)) {
    PrintError(error);
    return kExitFailure;
  }
  WindowLoop loop(*window, mailbox, painter, options);
  loop.Run();
  const std::string failure = emulation.Join();
  if (!failure.empty()) PrintError(failure);
  window.reset();  // the window closes with the text mode back
  // SIGTERM is how a screensaver is told to stop: its normal end.
  if (options.Screensaver() && StopSignal() == SIGTERM) return kExitOk;
  if (options.stats && (remaster || painter.Times().Count() > 0)) PrintPictureTimes("shown", painter.Times());
  if (options.stats && options.endless && painter.Times().Count() > 0) {
    // The endless clock's own time, which the program's passes don't tell.
    const double fps = options.fps.value_or(kRemasterDefaultFps);
    std::fprintf(stderr, "flown %.1f s on the endless clock, to T %.2f\n",
                 (painter.Counter() - kRemasterFirstCounter) / fps, painter.Counter());
  }
  const int exitCode = *mailbox.Finished();
  const bool screenshotFailed = feed.ScreenshotFailed() || loop.ScreenshotFailed();
  return exitCode == kExitOk && screenshotFailed ? kExitFailure : exitCode;
}

}  // namespace cloudplane
