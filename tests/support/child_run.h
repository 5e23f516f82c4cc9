// Whole processes for the tests and the benchmarks, started and reaped as a shell would,
// with what the kernel accounted to them: the peak resident memory (the
// child's own high-water mark, VmHWM, read at its exit with the child held
// there by ptrace: the kernel's ru_maxrss of a child also counts the memory
// of the parent it was forked from, which would hide the figure under the
// benchmark's own), its CPU time and its wall time.
//
//   const ChildFigures run = RunMeasured({CLOUDPLANE_BINARY, "--headless"}, {.expectedExit = 0});
//   if (run.ok) ... run.peakKib, run.cpuSeconds, run.seconds
#pragma once

#include <string>
#include <vector>

namespace cloudplane::testing {

struct ChildRun {
  int expectedExit = 0;
  // Standard input: /dev/null, or a pipe that is given a key (one byte)
  // this many seconds after the start, which ends a headless run after
  // that frame (negative: /dev/null).
  double keyAfterSeconds = -1;
  // The processors the child may use (as taskset -c 0-N-1 does); 0: all.
  int cores = 0;
};

struct ChildFigures {
  bool ok = false;  // started and ended with the expected exit
  long peakKib = -1;
  double cpuSeconds = 0;  // user and system
  double seconds = 0;
};

ChildFigures RunMeasured(const std::vector<std::string>& argv, const ChildRun& run);

}  // namespace cloudplane::testing
