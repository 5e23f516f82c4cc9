// Every recording as a whole process, with the peak resident memory the
// kernel accounted to it (bench/child_run.h): each format at its default
// size, the whole run, and at 7680x5760 (an H.264 .mp4 at 7680x4320, the
// largest its levels take), ended by a key once the encoder's pipeline has
// filled, since a whole flight at that size takes many minutes. The
// RecordingMemory figures in bench/README.md are these.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/scratch.h"
#include "tests/support/child_run.h"

namespace cloudplane::bench {
namespace {

using testing::ChildFigures;
using testing::RunMeasured;

// A run at 7680x5760 is ended after this long: every encoder holds its most
// pictures by then (x264's look-ahead fills within a few seconds at that
// size, SVT-AV1's and libaom's sooner).
constexpr double kLargeRunSeconds = 40;

struct MemoryCase {
  const char* name;
  const char* file;
  std::vector<std::string> options;
  bool large;
};

const MemoryCase kMemoryCases[] = {
    {"gif", "run.gif", {}, false},
    {"webp", "run.webp", {}, false},
    {"avif", "run.avif", {}, false},
    {"mp4", "run.mp4", {}, false},
    {"webm", "run.webm", {}, false},
    {"mkv", "run.mkv", {}, false},
    {"raw", "run.rgb", {}, false},
    {"remaster-webp", "run.webp", {"--view", "remaster"}, false},
    {"remaster-mp4", "run.mp4", {"--view", "remaster"}, false},
    {"remaster-webm", "run.webm", {"--view", "remaster"}, false},
    {"gif-7680x5760", "run.gif", {"--size", "7680x5760"}, true},
    {"webp-7680x5760", "run.webp", {"--size", "7680x5760"}, true},
    {"avif-7680x5760", "run.avif", {"--size", "7680x5760"}, true},
    {"mp4-7680x4320", "run.mp4", {"--size", "7680x4320"}, true},
    {"mp4-av1-7680x5760", "run.mp4", {"--size", "7680x5760", "--codec", "av1"}, true},
    {"webm-7680x5760", "run.webm", {"--size", "7680x5760"}, true},
    {"mkv-7680x5760", "run.mkv", {"--size", "7680x5760"}, true},
    {"remaster-webp-7680x5760", "run.webp", {"--view", "remaster", "--size", "7680x5760"}, true},
};

void RecordingMemoryBench(benchmark::State& state, const MemoryCase& c) {
  const Scratch scratch;
  if (!scratch.ok()) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  const std::string path = scratch / c.file;
  std::vector<std::string> argv = {CLOUDPLANE_BINARY, "--headless", "--record", path};
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  ChildFigures figures;
  for ([[maybe_unused]] auto _ : state) {
    figures = RunMeasured(argv, {.expectedExit = 0, .keyAfterSeconds = c.large ? kLargeRunSeconds : -1});
    if (!figures.ok) state.SkipWithError("the recording failed");
  }
  state.counters[kFileBytesCounter] = FileBytes(path);
  state.counters[kPeakKibCounter] = static_cast<double>(figures.peakKib);
  state.counters[kCpuSecondsCounter] = figures.cpuSeconds;
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const MemoryCase& c : kMemoryCases) {
    benchmark::RegisterBenchmark((std::string(kRecordingMemoryPrefix) + c.name).c_str(), RecordingMemoryBench, c)
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  return true;
}();

}  // namespace

bool LargeMemoryCase(const std::string& name) { return name.find("7680x") != std::string::npos; }

std::vector<std::string> RecordingMemoryNames() {
  std::vector<std::string> names;
  for (const MemoryCase& c : kMemoryCases) names.push_back(std::string(kRecordingMemoryPrefix) + c.name);
  return names;
}

}  // namespace cloudplane::bench
