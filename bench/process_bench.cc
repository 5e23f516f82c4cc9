// Whole processes, started and reaped as a shell would: the start-up of a
// headless run beside an empty C++ program (the yardstick), and the whole
// unpaced headless run, each with the peak resident memory the kernel
// accounted to the child. The start-up is a headless run whose emulated PC
// has no memory for the work blocks: options, signals, keyboard and the
// VirtualPc are all set up, then the program ends with its run-time error
// report before the map build, so what is timed is the process's own
// start-up.
//
// Beside the whole run, its yardstick: cloudplane_plain_program
// (plain_program.cc), the same work with nothing around it. With
// CLOUDPLANE_BENCH_BEFORE naming another build's executable (an earlier
// commit's, say), its whole headless run is timed in the same run too, so
// that a change to the run's cost is shown before and after side by side.
//
// The peak resident memory is the child's own high-water mark
// (tests/support/child_run.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "tests/support/child_run.h"

namespace cloudplane::bench {
namespace {

using testing::RunMeasured;

// argv as the char* array the exec calls take (they never write it).
std::vector<char*> ArgumentArray(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& arg : argv)
    pointers.push_back(const_cast<char*>(arg.c_str()));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  pointers.push_back(nullptr);
  return pointers;
}

bool ExitedWith(int status, int expectedExit) { return WIFEXITED(status) && WEXITSTATUS(status) == expectedExit; }

// Runs `argv` with standard input, output and error on /dev/null; false
// when it failed to start or ended other than with `expectedExit`.
bool RunChild(const std::vector<std::string>& argv, int expectedExit) {
  std::vector<char*> pointers = ArgumentArray(argv);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && ExitedWith(status, expectedExit);
}

void ProcessBench(benchmark::State& state, const std::vector<std::string>& argv, int expectedExit) {
  for ([[maybe_unused]] auto _ : state) {
    if (!RunChild(argv, expectedExit)) {
      state.SkipWithError(("could not run " + argv[0]).c_str());
      return;
    }
  }
  const long peak = RunMeasured(argv, {.expectedExit = expectedExit}).peakKib;
  if (peak < 0) {
    state.SkipWithError(("could not read the peak memory of " + argv[0]).c_str());
    return;
  }
  state.counters[kPeakKibCounter] = static_cast<double>(peak);
}

void StartupEmpty(benchmark::State& state) { ProcessBench(state, {CLOUDPLANE_EMPTY_PROGRAM}, 0); }
BENCHMARK(StartupEmpty)->Name(kStartupEmptyName)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

void StartupHeadless(benchmark::State& state) {
  ProcessBench(state, {CLOUDPLANE_BINARY, "--headless", "--free-memory", "0"}, 203);
}
BENCHMARK(StartupHeadless)->Name(kStartupHeadlessName)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

void WholeHeadlessRun(benchmark::State& state) { ProcessBench(state, {CLOUDPLANE_BINARY, "--headless"}, 0); }
BENCHMARK(WholeHeadlessRun)->Name(kWholeRunName)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

void PlainProgram(benchmark::State& state) { ProcessBench(state, {CLOUDPLANE_PLAIN_PROGRAM}, 0); }
BENCHMARK(PlainProgram)->Name(kPlainProgramName)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

const bool kBeforeRegistered = [] {
  const char* before = std::getenv("CLOUDPLANE_BENCH_BEFORE");
  if (before == nullptr || *before == '\0') return false;
  benchmark::RegisterBenchmark(kWholeRunBeforeName,
                               [binary = std::string(before)](benchmark::State& state) {
                                 ProcessBench(state, {binary, "--headless"}, 0);
                               })
      ->Unit(benchmark::kMillisecond)
      ->MinTime(0.5)
      ->UseRealTime();
  return true;
}();

}  // namespace
}  // namespace cloudplane::bench
