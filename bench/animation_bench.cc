// The animated images as whole processes:
//   - Animation/avif, /webp, /gif: the whole exact run at 640x480 as an
//     animated AVIF, a lossless WebP and a GIF (by whole rows and columns),
//     each file's size and time;
//   - WebpCpu/program and /img2webp: the lossless WebP of every frame at
//     320x200 on one core, the program's against img2webp -lossless (Debian's
//     webp) on the same frames, written here as PNG files, each one's CPU
//     seconds.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/scratch.h"
#include "driver/demo.h"
#include "host/capture/png_image.h"
#include "host/platform/atomic_file.h"
#include "screen/dac_colours.h"
#include "screen/frame_tracker.h"
#include "tests/support/child_run.h"

namespace cloudplane::bench {
namespace {

using testing::ChildFigures;
using testing::RunMeasured;

void AnimationBench(benchmark::State& state, const std::string& ending) {
  const Scratch scratch;
  const std::string path = scratch / ("run" + ending);
  ChildFigures run;
  for ([[maybe_unused]] auto _ : state) {
    run = RunMeasured({CLOUDPLANE_BINARY, "--headless", "--size", "640x480", "--record", path}, {});
    if (!run.ok) state.SkipWithError("the recording failed");
  }
  state.counters[kFileBytesCounter] = FileBytes(path);
  state.counters[kRecordSecondsCounter] = run.seconds;
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const char* ending : {".avif", ".webp", ".gif"}) {
    benchmark::RegisterBenchmark((std::string(kAnimationPrefix) + (ending + 1)).c_str(), AnimationBench,
                                 std::string(ending))
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  return true;
}();

// Every frame of the run as an indexed PNG, frame-00000.png on; false when
// one could not be written.
class FramesAsPng final : public PcObserver {
 public:
  explicit FramesAsPng(const Scratch& scratch) : scratch_(scratch) {}
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override {
    if (!tracker_.Refresh(pc, videoWritten)) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frames_++);
    const std::string path = scratch_ / name;
    AtomicFile file;
    std::string error;
    ok_ =
        ok_ && file.Open(path, error) &&
        WriteIndexedPng(file, kScreenWidth, kScreenHeight, pc.Video().data(), kScreenWidth, ExpandDac(pc.Dac()), error);
    paths_.push_back(path);
  }
  bool ok() const { return ok_; }
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  const Scratch& scratch_;
  FrameTracker tracker_;
  int frames_ = 0;
  bool ok_ = true;
  std::vector<std::string> paths_;
};

void WebpCpuBench(benchmark::State& state) {
  const bool program = state.range(0) == 0;
  const Scratch scratch;
  std::vector<std::string> argv;
  if (program) {
    argv = {CLOUDPLANE_BINARY, "--headless", "--record", scratch / "run.webp"};
  } else {
    if (std::system("command -v img2webp >/dev/null 2>&1") != 0) {
      state.SkipWithError("no img2webp (make deps-test installs webp)");
      return;
    }
    VirtualPc pc;
    FramesAsPng frames(scratch);
    pc.AddObserver(&frames);
    RunDemo(pc);
    if (!frames.ok()) {
      state.SkipWithError("cannot write the frames");
      return;
    }
    // Each frame 14 ms, as the program's mostly are.
    argv = {"/usr/bin/img2webp", "-lossless", "-d", "14", "-o", scratch / "run.webp"};
    argv.insert(argv.end(), frames.paths().begin(), frames.paths().end());
  }
  ChildFigures run;
  for ([[maybe_unused]] auto _ : state) {
    run = RunMeasured(argv, {.cores = 1});
    if (!run.ok) state.SkipWithError("the WebP was not written");
  }
  state.counters[kFileBytesCounter] = FileBytes(scratch / "run.webp");
  state.counters[kCpuSecondsCounter] = run.cpuSeconds;
}
BENCHMARK(WebpCpuBench)
    ->Name(kWebpCpuName)
    ->ArgName("img2webp")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace cloudplane::bench
