// The whole run as a 1440x1080 H.264 video, two ways, as whole processes on
// the same machine in alternating runs: the program writing the .mp4
// itself (its presentation, FFmpeg's libraries in the video module), and
// raw video piped into the ffmpeg program with the same encoder settings
// and the same scaling (whole-number nearest neighbour to 1920x1200, then
// bilinear to 1440x1080, BT.709 limited range). Each way's fastest run is
// reported as a counter; the iteration time is both together. (How soon a
// stop signal ends a video recording is in stop_bench.cc.)
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/figures.h"

namespace cloudplane::bench {
namespace {

// Seconds `command` took in /bin/sh; negative when it failed.
double TimeShell(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status == 0 ? seconds : -1;
}

void VideoBench(benchmark::State& state) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
    state.SkipWithError("no ffmpeg program (make deps-test installs it)");
    return;
  }
  std::string directory = "/tmp/cloudplane-bench.XXXXXX";
  if (mkdtemp(directory.data()) == nullptr) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  const std::string binary = CLOUDPLANE_BINARY;
  const std::string inProcess =
      "'" + binary + "' --headless --record '" + directory + "/in-process.mp4' </dev/null 2>/dev/null";
  const std::string pipe =
      "'" + binary +
      "' --headless --record - </dev/null 2>/dev/null | ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 "
      "-s 320x200 -r 25175000/359200 -i - -vf "
      "scale=1920:1200:flags=neighbor,scale=1440:1080:flags=bilinear:out_color_matrix=bt709:out_range=tv,format="
      "yuv420p "
      "-c:v libx264 -preset fast -crf 18 -profile:v high -colorspace bt709 -color_primaries bt709 -color_trc bt709 "
      "-color_range tv '" +
      directory + "/pipe.mp4'";
  constexpr int kAlternations = 2;
  double bestInProcess = 1e9;
  double bestPipe = 1e9;
  for ([[maybe_unused]] auto _ : state) {
    for (int i = 0; i < kAlternations; ++i) {
      const double a = TimeShell(inProcess);
      const double b = TimeShell(pipe);
      if (a < 0 || b < 0) {
        state.SkipWithError("a video run failed");
        break;
      }
      bestInProcess = std::min(bestInProcess, a);
      bestPipe = std::min(bestPipe, b);
    }
  }
  struct stat info {};
  if (stat((directory + "/in-process.mp4").c_str(), &info) == 0) {
    state.counters[kFileBytesCounter] = static_cast<double>(info.st_size);
  }
  state.counters[kInProcessCounter] = bestInProcess;
  state.counters[kPipeCounter] = bestPipe;
  std::system(("rm -rf '" + directory + "'").c_str());
}
BENCHMARK(VideoBench)->Name(kVideoName)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace cloudplane::bench
