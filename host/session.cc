#include "host/session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "driver/demo.h"
#include "host/cores.h"
#include "host/exit_codes.h"
#include "host/frame_tracker.h"
#include "host/map_export.h"
#include "host/progress_bar.h"
#include "host/recorder.h"
#include "host/screenshots.h"
#include "host/signals.h"

namespace cloudplane {
namespace {

// Console text to stderr (the terminal is the text screen), the program's
// standard output to stdout.
class ConsoleEcho final : public PcObserver {
 public:
  void OnConsole(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
  void OnStandardOutput(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
};

// Frames shown and the time from the first to the last of them.
class Stats final : public PcObserver {
 public:
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    if (!tracker_.Refresh(pc, videoWritten)) return;
    const auto now = std::chrono::steady_clock::now();
    if (tracker_.FramesShown() == 1) first_ = now;
    last_ = now;
  }
  void Print() const {
    const double seconds = std::chrono::duration<double>(last_ - first_).count();
    const int frames = tracker_.FramesShown();
    const double rate = seconds > 0 ? (frames - 1) / seconds : 0.0;
    std::fprintf(stderr, "%d frames shown in %.3f s, %.1f frames per second\n", frames, seconds, rate);
  }

 private:
  FrameTracker tracker_;
  std::chrono::steady_clock::time_point first_{};
  std::chrono::steady_clock::time_point last_{};
};

void Complain(const std::string& line) { std::fprintf(stderr, "cloudplane: %s\n", line.c_str()); }

// An output that can't be opened ends the run before it starts. Opening a
// FIFO waits for its reader; a stop signal then is the user giving up, not
// an I/O error.
int OpenFailed(const std::string& error) {
  if (StopSignal() != 0) return StopExitCode();
  Complain(error);
  return kExitFailure;
}

}  // namespace

int RunSession(const Options& options, VirtualPc& pc, const std::vector<PcObserver*>& hostObservers) {
  std::string error;
  Screenshots screenshots;
  if (!screenshots.Open(options.screenshots, error)) return OpenFailed(error);

  std::unique_ptr<Recorder> recorder;
  if (!options.record.empty()) {
    recorder = OpenRecorder(options.record, UsableCores(), error);
    if (!recorder) return OpenFailed(error);
  }
  MapExport mapExport;
  if (!options.exportMap.empty() && !mapExport.Open(options.exportMap, error)) return OpenFailed(error);
  // A headless recording shows its progress on a terminal.
  std::optional<ProgressBar> progress;
  if (recorder && options.headless && isatty(STDERR_FILENO)) {
    progress.emplace(stderr, kFrameCount);
    recorder->SetProgress([&progress](int written) { progress->Update(written); });
  }

  ConsoleEcho console;
  Stats stats;
  pc.AddObserver(&console);
  for (PcObserver* observer : hostObservers) pc.AddObserver(observer);
  pc.AddObserver(&screenshots);
  if (!options.exportMap.empty()) pc.AddObserver(&mapExport);
  if (options.stats) pc.AddObserver(&stats);
  if (recorder) pc.AddObserver(recorder.get());

  int exitCode = RunDemo(pc);

  if (recorder) {
    // A run that failed or was interrupted leaves no recording.
    bool recorded = true;
    if (exitCode == kExitOk && StopSignal() == 0) {
      recorded = recorder->Finish(error);
    } else {
      recorder->Abandon();
    }
    if (progress) progress->Finish(recorder->FramesWritten());
    if (!recorded) {
      Complain(error);
      exitCode = kExitFailure;
    }
  }

  if (options.stats) stats.Print();
  // After the run-time error report nothing was shown, and the report is
  // the one line that says why.
  if (StopSignal() == 0 && exitCode == kExitOk) screenshots.Finish();
  for (const std::string* failure : {&screenshots.Error(), &mapExport.Error()}) {
    if (failure->empty()) continue;
    Complain(*failure);
    if (exitCode == kExitOk) exitCode = kExitFailure;
  }
  if (StopSignal() != 0 && exitCode == kExitOk) exitCode = StopExitCode();
  return exitCode;
}

}  // namespace cloudplane
