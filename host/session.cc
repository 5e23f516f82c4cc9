#include "host/session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "driver/demo.h"
#include "host/capture/captures.h"
#include "host/capture/progress_bar.h"
#include "host/process/cores.h"
#include "host/process/errors.h"
#include "host/process/exit_codes.h"
#include "host/process/signals.h"
#include "screen/frame_tracker.h"

namespace cloudplane {
namespace {

// Console text to stderr (the terminal is the text screen), the program's
// standard output to stdout.
class ConsoleEcho final : public PcObserver {
 public:
  explicit ConsoleEcho(bool echoConsole) : echoConsole_(echoConsole) {}
  void OnConsole(std::string_view text) override {
    if (!echoConsole_) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
  void MuteConsole() { echoConsole_ = false; }
  void OnStandardOutput(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }

 private:
  bool echoConsole_;
};

// A stop signal (Ctrl+C, SIGTERM, SIGHUP) as a key: the program ends after
// the current frame and puts the text mode back, as after any key. Which
// keystroke doesn't matter; the program only asks whether one is waiting.
class StopSignalKey final : public PcObserver {
 public:
  explicit StopSignalKey(VirtualPc& pc) : pc_(pc) {}
  void OnRefresh(const VirtualPc& /*pc*/, bool /*videoWritten*/) override {
    if (pc_.KeysQueued() == 0 && StopSignal() != 0) pc_.QueueKey(kEscapeKeystroke);
  }

 private:
  static constexpr std::uint16_t kEscapeKeystroke = 0x011B;
  VirtualPc& pc_;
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
  // A looping run also tells which pass and frame it ended at.
  void Print(bool looping) const {
    const double seconds = std::chrono::duration<double>(last_ - first_).count();
    const int frames = tracker_.FramesShown();
    const double rate = seconds > 0 ? (frames - 1) / seconds : 0.0;
    std::fprintf(stderr, "%d frames shown in %.3f s, %.1f frames per second", frames, seconds, rate);
    if (looping && frames > 0) {
      std::fprintf(stderr, "; pass %d ended after frame %d", tracker_.Pass(),
                   static_cast<int>(tracker_.FrameCounter()));
    }
    std::fputc('\n', stderr);
  }

 private:
  FrameTracker tracker_;
  std::chrono::steady_clock::time_point first_{};
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

int RunSession(const Options& options, VirtualPc& pc, const std::vector<PcObserver*>& hostObservers,
               const SessionHost& host) {
  std::string error;
  Captures captures;
  if (!OpenCaptures(options, UsableCores(), captures, error)) {
    // Opening a FIFO waits for its reader; a stop signal then is the user
    // giving up, not an I/O error.
    if (StopSignal() != 0) return StopExitCode();
    PrintError(error);
    return kExitFailure;
  }
  // A headless recording shows its progress on a terminal.
  std::optional<ProgressBar> progress;
  if (captures.recorder != nullptr && options.headless && isatty(STDERR_FILENO)) {
    progress.emplace(stderr, kFrameCount);
    captures.recorder->SetProgress([&progress](int written) { progress->Update(written); });
  }

  ConsoleEcho console(host.echoConsole);
  StopSignalKey stopKey(pc);
  Stats stats;
  pc.AddObserver(&console);
  for (PcObserver* observer : hostObservers) pc.AddObserver(observer);
  pc.AddObserver(&stopKey);
  if (options.stats) pc.AddObserver(&stats);
  for (const auto& capture : captures.all) pc.AddObserver(capture.get());

  int exitCode = RunDemo(pc);
  const bool looping = options.loop || options.Screensaver();
  while (looping && exitCode == kExitOk && pc.KeysQueued() == 0 && StopSignal() == 0) {
    pc.ReleaseBlocks();
    console.MuteConsole();
    exitCode = RunDemo(pc);
  }
  if (host.runEnded) host.runEnded();

  // A run that failed (203) or was stopped by a signal leaves no file; after
  // the run-time error report nothing was shown, and the report is the one
  // line that says why.
  const bool completed = exitCode == kExitOk && StopSignal() == 0;
  for (const auto& capture : captures.all) capture->Finish(completed);
  if (progress) progress->Finish(captures.recorder->FramesWritten());
  if (options.stats) stats.Print(looping);
  for (const auto& capture : captures.all) {
    if (capture->Error().empty()) continue;
    PrintError(capture->Error());
    if (exitCode == kExitOk) exitCode = kExitFailure;
  }
  if (StopSignal() != 0 && exitCode == kExitOk) exitCode = StopExitCode();
  return exitCode;
}

}  // namespace cloudplane
