#include "host/window/window_host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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
#include "host/window/window_loop.h"
#include "host/window/window_mailbox.h"
#include "host/window/remembered_settings.h"
#include "host/platform/user_folders.h"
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
  WindowFeed(VirtualPc& pc, WindowMailbox& mailbox, const Options& options, const WindowStart& start)
      : pc_(pc),
        mailbox_(mailbox),
        canvas_(kScreenPixels),
        screenshotDir_(start.screenshotDir),
        makeScreenshotDir_(start.makeScreenshotDir),
        seed_(options.seed) {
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
    std::string error;
    if (makeScreenshotDir_ && !MakeFolders(screenshotDir_, error)) {
      PrintError("cannot make " + screenshotDir_ + ": " + error);
      mailbox_.PublishScreenshotNotice("cannot write the screenshot");
      screenshotFailed_ = true;
      return;
    }
    const std::string path = ScreenshotName(screenshotDir_, false, lastFrame_);
    AtomicFile file;
    if (file.Open(path, error) && WriteScreenPng(pc_, file, error)) {
      PrintError("frame " + std::to_string(lastFrame_) + " written to " + path);
      mailbox_.PublishScreenshotNotice("saved " + path.substr(path.find_last_of('/') + 1));
    } else {
      PrintError(error);
      mailbox_.PublishScreenshotNotice("cannot write the screenshot");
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
  bool makeScreenshotDir_;
  std::uint32_t seed_;
  bool shown_ = false;
  bool screenshotFailed_ = false;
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
// behind and say why, once: every thread that talks to the display learns
// of the loss, and the ones after the first wait for the exit it makes.
[[noreturn]] void LoseDisplay(const char* reason) {
  static std::atomic<bool> lost{false};
  if (lost.exchange(true)) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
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

// The window's start: the command line's choices, and where it left them
// open, the remembered settings'.
struct WindowChoice {
  WindowStart start;
  RemasterStyle style;
  bool fullscreen = false;
  int scale = 3;
};

WindowChoice ChooseStart(const Options& options, const RememberedSettings& remembered, bool keysAtStart) {
  WindowChoice choice;
  choice.start.remaster = options.viewGiven || !remembered.remaster ? options.view == ViewKind::kRemaster
                                                                     : *remembered.remaster;
  choice.style = options.Style();
  if (!options.widescreen && !options.fill && remembered.framing) {
    choice.style.widescreen = *remembered.framing == Framing::kWidescreen;
    choice.style.fill = *remembered.framing == Framing::kFill;
  }
  choice.start.scaling = options.scalingGiven || !remembered.scaling ? options.scaling : *remembered.scaling;
  choice.fullscreen = options.fullscreen || remembered.fullscreen.value_or(false);
  choice.scale = options.scaleGiven || !remembered.scale ? options.scale : *remembered.scale;
  choice.start.showKeys = keysAtStart && !options.Screensaver() && !options.endOnInput;
  choice.start.liveFps = options.LiveFps();
  choice.start.stats = options.stats;
  if (options.screenshotDir.empty()) {
    const std::string pictures = PicturesFolder();
    choice.start.screenshotDir = pictures.empty() ? "." : pictures + "/cloudplane";
    choice.start.makeScreenshotDir = !pictures.empty();
  } else {
    choice.start.screenshotDir = options.screenshotDir;
  }
  return choice;
}

// How the window was left, for the next run.
RememberedSettings LeftSettings(const Window& window, const WindowLeft& left, const RememberedSettings& before) {
  RememberedSettings settings = before;
  settings.remaster = left.remaster;
  settings.framing = FramingOf(left.style);
  settings.fullscreen = window.Fullscreen();
  settings.scaling = left.scaling;
  int width = 0;
  int height = 0;
  window.WindowedSize(width, height);
  if (width > 0 && height > 0) {
    const double across = width / static_cast<double>(kScreenWidth);
    const double down = height / (kScreenWidth * 3.0 / 4.0);
    settings.scale = std::clamp(static_cast<int>(std::lround(std::min(across, down))), 1, 16);
  }
  return settings;
}

}  // namespace

int RunWindow(const Options& options) {
  InstallStopSignals();
  if (!CheckScreenshotDir(options.screenshotDir)) return kExitFailure;
  // A screensaver is set up by its caller; a window of its own remembers.
  const std::string settingsPath = options.Screensaver() || options.noSettings ? "" : SettingsPath();
  RememberedSettings remembered;
  if (!settingsPath.empty()) {
    std::vector<std::string> problems;
    remembered = LoadSettings(settingsPath, problems);
    for (const std::string& problem : problems) PrintError(problem);
  }
  const WindowChoice choice = ChooseStart(options, remembered, remembered.keys.value_or(true));
  const std::vector<std::uint32_t> icon = WindowIcon(options.seed);
  std::string error;
  WindowSettings settings{choice.scale, choice.fullscreen, choice.start.scaling, icon.data(), kWindowIconSide};
  settings.lostDisplay = LoseDisplay;
  settings.endOnInput = options.endOnInput;
  settings.everyMonitor = options.everyMonitor;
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
  WindowFeed feed(*pc, mailbox, options, choice.start);
  // A screensaver's text screen is nowhere: its window shows the flight only.
  SessionHost host;
  host.echoConsole = !options.Screensaver();
  RemasterPainter painter(choice.style, options.fps);
  const bool remaster = choice.start.remaster;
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
  WindowLoop loop(*window, mailbox, painter, choice.start);
  loop.Run();
  const std::string failure = emulation.Join();
  if (!failure.empty()) PrintError(failure);
  // Left as the user left it (a stop signal is not that, and leaves no file).
  if (!settingsPath.empty() && StopSignal() == 0 &&
      !SaveSettings(settingsPath, LeftSettings(*window, loop.Left(), remembered), error)) {
    PrintError(error);
  }
  if (options.stats && loop.Presented()) std::fprintf(stderr, "%s\n", loop.PresentsLine().c_str());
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
