// The whole run as a 1440x1080 H.264 video, two ways, as whole processes on
// the same machine in alternating runs: the program writing the .mp4
// itself (its presentation, FFmpeg's libraries in the video module), and
// raw video piped into the ffmpeg program with the same encoder settings
// and the same scaling (whole-number nearest neighbour to 1920x1200, then
// bilinear to 1440x1080, BT.709 limited range). Each way's fastest run is
// reported as a counter; the iteration time is both together.
//
// VideoStop/FORMAT: how long a video recording takes to end after a stop
// signal (SIGTERM) sent well into the encoding (once frame 210 is shown),
// from the signal to the process's end as its parent sees it; several runs,
// the median and the slowest as counters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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

// One recording into `directory`/run.SUFFIX stopped by SIGTERM once its
// screenshot of frame 210 exists: the seconds from the signal to the end,
// or negative when the run did not go as it should (no screenshot within a
// minute, not the stop signal's exit code, or a file left).
double StopOnce(const std::string& directory, const std::string& suffix) {
  const std::string binary = CLOUDPLANE_BINARY;
  const std::string recording = directory + "/run." + suffix;
  const std::string shot = directory + "/shown.png";
  const std::string moment = "-1290:" + shot;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(binary.c_str(), binary.c_str(), "--headless", "--record", recording.c_str(), "--screenshot", moment.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  struct stat info {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (stat(shot.c_str(), &info) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto signalled = std::chrono::steady_clock::now();
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  unlink(shot.c_str());
  const bool stopped = WIFEXITED(status) && WEXITSTATUS(status) == 143 && rmdir(directory.c_str()) == 0;
  mkdir(directory.c_str(), 0700);
  return stopped ? seconds : -1;
}

void VideoStopBench(benchmark::State& state, const char* suffix) {
  std::string directory = "/tmp/cloudplane-bench.XXXXXX";
  if (mkdtemp(directory.data()) == nullptr) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  constexpr int kStops = 7;
  std::vector<double> times;
  for ([[maybe_unused]] auto _ : state) {
    for (int i = 0; i < kStops; ++i) {
      const double seconds = StopOnce(directory, suffix);
      if (seconds < 0) {
        state.SkipWithError("a stopped run did not end as a stop signal ends it");
        break;
      }
      times.push_back(seconds);
    }
  }
  std::system(("rm -rf '" + directory + "'").c_str());
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  state.counters[kStopMedianCounter] = times[times.size() / 2] * 1e3;
  state.counters[kStopWorstCounter] = times.back() * 1e3;
}
BENCHMARK_CAPTURE(VideoStopBench, mp4, "mp4")
    ->Name(std::string(kVideoStopName) + "mp4")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(VideoStopBench, webm, "webm")
    ->Name(std::string(kVideoStopName) + "webm")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace cloudplane::bench
