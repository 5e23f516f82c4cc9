#include "host/session.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "driver/demo.h"
#include "host/capture/captures.h"
#include "host/capture/progress_bar.h"
#include "host/platform/cores.h"
#include "host/platform/errors.h"
#include "host/platform/signals.h"
#include "host/platform/terminal.h"
#include "host/process/exit_codes.h"
#include "machine/bios_keys.h"
#include "screen/shown_frame.h"

namespace cloudplane {
namespace {

// Console text to stderr (the terminal is the text screen), the program's
// standard output to stdout, unless the video goes there: a pipeline that
// takes it must never receive text as pictures. The text screen's line ends
// (CR LF) reach a terminal as they are; a file or a pipe gets plain
// newlines.
class ConsoleEcho final : public PcObserver {
 public:
  ConsoleEcho(bool echoConsole, bool plainNewlines, bool videoOnStdout)
      : echoConsole_(echoConsole), plainNewlines_(plainNewlines), output_(videoOnStdout ? stderr : stdout) {}
  void OnConsole(std::string_view text) override {
    if (!echoConsole_) return;
    std::string line(text);
    if (plainNewlines_) {
      for (auto at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at)) line.erase(at, 1);
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  void MuteConsole() { echoConsole_ = false; }
  void OnStandardOutput(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), output_);
    std::fflush(output_);
  }

 private:
  bool echoConsole_;
  bool plainNewlines_;
  std::FILE* output_;
};

// A stop signal (Ctrl+C, SIGTERM, SIGHUP) as a key: the program ends after
// the current frame and puts the text mode back, as after any key. Which
// keystroke doesn't matter; the program only asks whether one is waiting.
class StopSignalKey final : public FrameObserver {
 public:
  explicit StopSignalKey(VirtualPc& pc) : pc_(pc) {}
  void OnFrame(const ShownFrame& /*frame*/) override {
    if (pc_.KeysQueued() == 0 && StopSignal() != 0) pc_.QueueKey(kEscapeKeystroke);
  }

 private:
  VirtualPc& pc_;
};

// Frames shown, the time they took and their rate. The time runs from the
// refresh before the first frame (the switch to graphics) to the last
// frame's refresh. The rate is measured between the first and the last frame
// shown, so pacing counts as it does for the eye; a run of one frame has no
// such interval, and its rate is that of its one frame.
class Stats final : public FrameObserver {
 public:
  void OnFrame(const ShownFrame& frame) override {
    const auto now = std::chrono::steady_clock::now();
    frames_ = frame.FramesShown();
    pass_ = frame.Pass();
    counter_ = frame.FrameCounter();
    if (!frame.IsNew()) {
      if (frames_ == 0) beforeFirst_ = now;
      return;
    }
    if (frames_ == 1) first_ = now;
    last_ = now;
  }
  // A looping run also tells which pass and frame it ended at.
  void Print(bool looping) const {
    const int frames = frames_;
    if (frames == 0) {
      std::fprintf(stderr, "0 frames shown\n");
      return;
    }
    const double seconds = Seconds(last_ - beforeFirst_);
    const double interval = frames > 1 ? Seconds(last_ - first_) / (frames - 1) : seconds;
    const double rate = interval > 0 ? 1 / interval : 0.0;
    const char* noun = frames == 1 ? "frame" : "frames";
    if (seconds < 1) {
      std::fprintf(stderr, "%d %s shown in %.3g ms, %.1f frames per second", frames, noun, seconds * 1000, rate);
    } else {
      std::fprintf(stderr, "%d %s shown in %.3f s, %.1f frames per second", frames, noun, seconds, rate);
    }
    if (looping) {
      std::fprintf(stderr, "; pass %d ended after frame %d", pass_, static_cast<int>(counter_));
    }
    std::fputc('\n', stderr);
  }

 private:
  static double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
  }

  int frames_ = 0;
  int pass_ = 0;
  std::int32_t counter_ = 0;
  std::chrono::steady_clock::time_point beforeFirst_{};
  std::chrono::steady_clock::time_point first_{};
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

void PrintPictureTimes(const char* what, const RenderTimes& times) {
  std::fprintf(stderr, "%d remastered %s %s, rendered in %.2f ms on average, %.2f ms at worst\n", times.Count(),
               times.Count() == 1 ? "picture" : "pictures", what, times.MeanSeconds() * 1e3,
               times.WorstSeconds() * 1e3);
}

int RunSession(const Options& options, VirtualPc& pc, const std::vector<FrameObserver*>& hostObservers,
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
  // A recording shows its progress on a terminal: as it goes, headless or
  // in the window; once it is over, in the terminal host.
  std::optional<ProgressBar> progress;
  if (captures.recorder != nullptr && IsTerminal(2)) {
    progress.emplace(stderr, kFrameCount);
    if (!host.progressAfterRun) {
      captures.recorder->SetProgress([&progress](int written) { progress->Update(written); });
    }
  }

  ConsoleEcho console(host.echoConsole, !IsTerminal(2), options.RecordsToStandardOutput());
  StopSignalKey stopKey(pc);
  Stats stats;
  // Every refresh's frame worked out once, for the host, the stop key, the
  // statistics and the captures, in that order.
  FrameFeed frames;
  pc.AddObserver(&console);
  pc.AddObserver(&frames);
  for (FrameObserver* observer : hostObservers) frames.Add(observer);
  frames.Add(&stopKey);
  if (options.stats) frames.Add(&stats);
  for (const auto& capture : captures.all) frames.Add(capture.get());

  int exitCode = RunDemo(pc, options.seed);
  // Endless, the program loops under the remastered view; but a headless
  // endless run's screenshots are all written at its first frame (the
  // endless view depends on the moment alone), and then it has nothing more
  // to wait for.
  const bool headlessShots = options.headless && !options.screenshots.empty();
  const bool looping = options.loop || options.Screensaver() || (options.endless && !headlessShots);
  while (looping && exitCode == kExitOk && pc.KeysQueued() == 0 && StopSignal() == 0) {
    pc.ReleaseBlocks();
    console.MuteConsole();
    exitCode = RunDemo(pc, options.seed);
  }
  if (host.runEnded) host.runEnded();

  // A run that failed (203) or was stopped by a signal leaves no file; after
  // the run-time error report nothing was shown, and the report is the one
  // line that says why (no statistics either).
  const bool completed = exitCode == kExitOk && StopSignal() == 0;
  for (const auto& capture : captures.all) capture->Finish(completed);
  if (progress) progress->Finish(captures.recorder->FramesWritten());
  if (options.stats && exitCode != kRuntimeErrorExit) {
    stats.Print(looping);
    RenderTimes pictures;
    bool rendering = false;
    for (const auto& capture : captures.all) {
      if (const RenderTimes* times = capture->PictureTimes()) {
        pictures.Add(*times);
        rendering = true;
      }
    }
    if (rendering) PrintPictureTimes("written", pictures);
  }
  // One line: when several captures fail at once (memory ran out, say) the
  // first tells it.
  for (const auto& capture : captures.all) {
    if (capture->Error().empty()) continue;
    PrintError(capture->Error());
    if (exitCode == kExitOk) exitCode = kExitFailure;
    break;
  }
  if (StopSignal() != 0 && exitCode == kExitOk) exitCode = StopExitCode();
  return exitCode;
}

}  // namespace cloudplane
