#include "host/wallpaper/wallpaper_host.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/cores.h"
#include "host/platform/errors.h"
#include "host/platform/signals.h"
#include "host/process/exit_codes.h"
#include "host/process/thread.h"
#include "host/process/thread_group.h"
#include "host/session.h"
#include "host/wallpaper/wallpaper_feed.h"
#include "host/wallpaper/wallpaper_module.h"
#include "remaster/remaster_workers.h"
#include "screen/presentation.h"
#include "screen/remaster_view.h"
#include "screen/render_times.h"
#include "screen/screen_pixels.h"

namespace cloudplane {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point time) { return std::chrono::duration<double>(time.time_since_epoch()).count(); }

// A compositor shows a picture committed now at its next refresh, about a
// sixtieth of a second later.
constexpr double kShownAfter = 1.0 / 60;

// What the drawing thread keeps of each output.
struct OutputState {
  std::string name;
  int width = 0;
  int height = 0;
  int pictures = 0;
  Clock::time_point nextDue{};
  // The exact view: the screen it shows and the presentation at its size.
  std::uint64_t generation = 0;
  std::unique_ptr<Presentation> presentation;
};

// The drawing thread: waits for the outputs that want a picture and draws
// each, until the run is finished or the compositor goes away.
class WallpaperLoop {
 public:
  WallpaperLoop(Wallpaper& wallpaper, WallpaperFeed& feed, RemasterWorkers& workers, const Options& options)
      : wallpaper_(wallpaper),
        feed_(feed),
        workers_(workers),
        style_(options.Style()),
        remaster_(options.view == ViewKind::kRemaster),
        screen_(kScreenPixels) {
    if (const auto fps = options.LiveFps()) {
      interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / *fps));
    }
  }

  // Empty when the run finished; else why the compositor can't be drawn on.
  std::string Run() {
    int timeout = -1;
    std::string error;
    while (!feed_.Finished()) {
      if (!wallpaper_.Wait(timeout, wanted_, error)) return error;
      timeout = -1;
      const Clock::time_point now = Clock::now();
      for (const WallpaperOutput& output : wanted_) {
        OutputState& state = Follow(output);
        if (now < state.nextDue) {
          // Capped by --output-fps: drawn when its moment comes.
          const auto left = std::chrono::ceil<std::chrono::milliseconds>(state.nextDue - now).count();
          timeout = timeout < 0 ? static_cast<int>(left) : std::min(timeout, static_cast<int>(left));
          continue;
        }
        // Nothing to draw yet: the feed wakes this thread when there is.
        if (Draw(output, state, now)) state.nextDue = now + interval_;
      }
    }
    return {};
  }

  void PrintStats() const {
    for (const auto& [id, state] : outputs_) {
      std::fprintf(stderr, "wallpaper on %s (%dx%d): %d pictures\n", state.name.c_str(), state.width, state.height,
                   state.pictures);
    }
    if (remaster_) PrintPictureTimes("shown", times_);
  }

 private:
  OutputState& Follow(const WallpaperOutput& output) {
    OutputState& state = outputs_[output.id];
    state.name = output.name;
    if (state.width != output.width || state.height != output.height) {
      state.width = output.width;
      state.height = output.height;
      state.presentation.reset();
      state.generation = 0;  // the screen again, at the new size
    }
    return state;
  }

  bool Draw(const WallpaperOutput& output, OutputState& state, Clock::time_point now) {
    std::uint64_t generation = state.generation;
    std::shared_ptr<const RemasterScene> scene;
    if (remaster_) {
      scene = feed_.Scene();
      if (!scene) return false;
    } else if (!feed_.TakeScreen(generation, screen_)) {
      return false;
    }
    std::size_t stride = 0;
    std::uint32_t* pixels = wallpaper_.LockPicture(output.id, stride);
    if (pixels == nullptr) return false;
    if (remaster_) {
      const double counter = feed_.CounterAt(Seconds(now) + kShownAfter);
      const auto start = Clock::now();
      workers_.Render(*scene, counter, RemasterViewFor(output.width, output.height, style_), pixels, stride);
      times_.Add(std::chrono::duration<double>(Clock::now() - start).count());
    } else {
      if (!state.presentation) state.presentation = std::make_unique<Presentation>(output.width, output.height);
      state.presentation->Present(screen_.data(), pixels, stride);
      state.generation = generation;
    }
    wallpaper_.ShowPicture(output.id);
    ++state.pictures;
    return true;
  }

  Wallpaper& wallpaper_;
  WallpaperFeed& feed_;
  RemasterWorkers& workers_;
  RemasterStyle style_;
  bool remaster_;
  Clock::duration interval_{};
  std::vector<WallpaperOutput> wanted_;
  std::map<std::uint32_t, OutputState> outputs_;
  std::vector<std::uint32_t> screen_;
  RenderTimes times_;
};

}  // namespace

bool WallpaperOnWayland() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return display != nullptr && *display != '\0';
}

int RunWallpaper(const Options& options) {
  InstallStopSignals();
  std::string error;
  std::unique_ptr<Wallpaper> wallpaper = OpenWallpaper(error);
  if (!wallpaper) {
    PrintError("cannot draw the wallpaper: " + error);
    return kExitFailure;
  }
  // The threads before the run's, so that a refusal starts nothing.
  RemasterWorkers workers;
  if (options.view == ViewKind::kRemaster &&
      !workers.Start(UsableCores(), std::make_unique<ThreadGroup>(), error)) {
    PrintError(error);
    return kExitFailure;
  }
  // On the heap: its video memory is too big for a small stack.
  const auto pc = std::make_unique<VirtualPc>(options.freeMemory);
  Wallpaper& client = *wallpaper;
  WallpaperFeed feed(*pc, options, [&client] { client.Wake(); });
  // The background shows the flight only, never the text screen.
  SessionHost host;
  host.echoConsole = false;
  Thread emulation;
  const auto run = [&] {
    try {
      feed.Finish(RunSession(options, *pc, {&feed}, host));
    } catch (...) {
      feed.Finish(kExitFailure);
      throw;
    }
  };
  if (!emulation.Start(run, kThreadStackBytes, error)) {
    PrintError(error);
    return kExitFailure;
  }
  WallpaperLoop loop(*wallpaper, feed, workers, options);
  const std::string lost = loop.Run();
  if (!lost.empty()) feed.Stop();
  const std::string failure = emulation.Join();
  if (!failure.empty()) PrintError(failure);
  if (!lost.empty()) {
    PrintError(lost);
    return kExitFailure;
  }
  if (options.stats) loop.PrintStats();
  // A signal is how a background is told to stop: its normal end.
  const int signal = StopSignal();
  if (signal == SIGTERM || signal == SIGINT) return kExitOk;
  return *feed.Finished();
}

}  // namespace cloudplane
