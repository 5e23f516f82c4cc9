// How soon a stop signal (SIGTERM) ends a run that waits: from the signal to
// the process's end as its parent sees it, over several runs, the median and
// the slowest as counters. Each run is signalled once the wait it measures
// has begun:
//
// - VideoStop/mp4, VideoStop/webm: a 1440x1080 recording, once frame 210 is
//   shown (its screenshot has appeared), well into the encoding;
// - Stop/paced-frame: a run at one frame a second, in the wait for its
//   second frame (the first frame's screenshot written, the process asleep
//   in poll);
// - Stop/stalled-reader: raw video into a pipe whose reader never reads,
//   once the pipe is full and the writer waits in poll for room.
//
// The tests check that each of these ends with the signal's exit code and
// leaves nothing; how soon is measured here.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "tests/support/eventually.h"
#include "tests/support/threads_in_poll.h"

namespace cloudplane::bench {
namespace {

struct StopCase {
  std::vector<std::string> args;  // after the binary; DIR: the scratch directory
  const char* ready;              // the file in DIR whose appearance begins the wait
  bool stalledReader;             // standard output a FIFO that is never read
  bool inPoll;                    // the wait is spent asleep in poll
};

const StopCase kPacedFrame = {
    {"--headless", "--fps", "1", "--record", "DIR/run.gif", "--screenshot", "-1499:DIR/shown.png"},
    "shown.png",
    false,
    true};
const StopCase kStalledReader = {{"--headless", "--record", "-"}, nullptr, true, true};

StopCase VideoCase(const std::string& suffix) {
  return {{"--headless", "--record", "DIR/run." + suffix, "--screenshot", "-1290:DIR/shown.png"},
          "shown.png",
          false,
          false};
}

// One run in `directory`, stopped once its wait has begun: the seconds from
// the signal to its end, or negative when it did not go as it should (the
// wait not reached within a minute, not the stop signal's exit code, or a
// file left).
double StopOnce(const std::string& directory, const StopCase& c) {
  std::vector<std::string> argv{CLOUDPLANE_BINARY};
  for (std::string arg : c.args) {
    if (arg.find("DIR") != std::string::npos) arg.replace(arg.find("DIR"), 3, directory);
    argv.push_back(arg);
  }
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const std::string fifo = directory + "/stalled";
  int reader = -1;
  if (c.stalledReader) {
    if (mkfifo(fifo.c_str(), 0600) != 0) return -1;
    reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0) return -1;
  }
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int out = c.stalledReader ? open(fifo.c_str(), O_WRONLY) : null;
    dup2(null, 0);
    dup2(out, 1);
    dup2(null, 2);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  const std::string ready = c.ready != nullptr ? directory + "/" + c.ready : std::string();
  const bool waiting = testing::Eventually(std::chrono::minutes(1), [&] {
    int unread = 0;
    const bool reached =
        c.stalledReader ? ioctl(reader, FIONREAD, &unread) == 0 && unread >= 65536 : testing::FileSize(ready) >= 0;
    return reached && (!c.inPoll || !testing::ThreadsInPoll(child).empty());
  });
  const auto signalled = std::chrono::steady_clock::now();
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  if (reader >= 0) close(reader);
  if (!ready.empty()) unlink(ready.c_str());
  if (c.stalledReader) unlink(fifo.c_str());
  const bool stopped = waiting && WIFEXITED(status) && WEXITSTATUS(status) == 143 && rmdir(directory.c_str()) == 0;
  mkdir(directory.c_str(), 0700);
  return stopped ? seconds : -1;
}

void StopBench(benchmark::State& state, const StopCase& c) {
  std::string directory = "/tmp/cloudplane-bench.XXXXXX";
  if (mkdtemp(directory.data()) == nullptr) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  constexpr int kStops = 7;
  std::vector<double> times;
  for ([[maybe_unused]] auto _ : state) {
    for (int i = 0; i < kStops; ++i) {
      const double seconds = StopOnce(directory, c);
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

BENCHMARK_CAPTURE(StopBench, mp4, VideoCase("mp4"))
    ->Name(std::string(kVideoStopName) + "mp4")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(StopBench, webm, VideoCase("webm"))
    ->Name(std::string(kVideoStopName) + "webm")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(StopBench, paced_frame, kPacedFrame)
    ->Name(kPacedFrameStopName)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(StopBench, stalled_reader, kStalledReader)
    ->Name(kStalledReaderStopName)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace cloudplane::bench
