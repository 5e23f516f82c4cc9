// The whole headless GIF recording: the program's 3,051 frames drawn on a
// VirtualPc and recorded by a GifRecorder into a file in a scratch
// directory, on all cores and held to two (the process's affinity mask).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/demo.h"
#include "host/process/cores.h"
#include "host/capture/gif/gif_recorder.h"

namespace cloudplane {
namespace {

// Holds the calling thread (and the threads it starts) to the first `cores`
// processors of its mask while it lives; 0 leaves the mask alone.
class CoreLimit {
 public:
  explicit CoreLimit(int cores) {
    CPU_ZERO(&saved_);
    sched_getaffinity(0, sizeof saved_, &saved_);
    if (cores <= 0) return;
    cpu_set_t limited;
    CPU_ZERO(&limited);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < cores; ++cpu) {
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &limited);
        ++kept;
      }
    }
    sched_setaffinity(0, sizeof limited, &limited);
  }
  ~CoreLimit() { sched_setaffinity(0, sizeof saved_, &saved_); }
  CoreLimit(const CoreLimit&) = delete;
  CoreLimit& operator=(const CoreLimit&) = delete;

 private:
  cpu_set_t saved_{};
};

void BM_GifRecording(benchmark::State& state) {
  const CoreLimit limit(static_cast<int>(state.range(0)));
  const int threads = UsableCores();
  std::string directory = "/tmp/cloudplane-bench.XXXXXX";
  if (mkdtemp(directory.data()) == nullptr) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  const std::string path = directory + "/run.gif";
  int frames = 0;
  for ([[maybe_unused]] auto _ : state) {
    GifRecorder recorder(threads);
    std::string error;
    if (!recorder.Open(path, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    VirtualPc pc;
    pc.AddObserver(&recorder);
    RunDemo(pc);
    recorder.Finish(true);
    if (!recorder.Error().empty()) {
      state.SkipWithError(recorder.Error().c_str());
      break;
    }
    frames = recorder.FramesWritten();
  }
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) state.counters["file_bytes"] = static_cast<double>(info.st_size);
  state.counters["threads"] = threads;
  state.counters["frames"] = frames;
  unlink(path.c_str());
  rmdir(directory.c_str());
}

// Arg: cores (0 = all this process may use).
BENCHMARK(BM_GifRecording)
    ->Name("GifRecording")
    ->ArgName("cores")
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace cloudplane
