// cloudplane_bench: Google Benchmark's runner, then a summary of this run's
// figures: each renderer kernel's time per frame with its ratio to the
// per-pixel reference and to the floors, the kernel the program picks on
// this processor, the map build and the headless run, each against its
// target. Benchmarks of other parts (recording, ...) are listed after them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "driver/demo.h"
#include "render/kernels.h"

namespace cloudplane::bench {

// The map is built on the first call and lives until the program ends, so the reporter that fills
// it and the summary that reads it share one table. Its nodes do not move when others are added,
// which keeps the pointers handed out by Find usable.
std::map<std::string, double>& SecondsPerIteration() {
  static std::map<std::string, double> seconds;
  return seconds;
}

std::map<std::string, std::map<std::string, double>>& Counters() {
  static std::map<std::string, std::map<std::string, double>> counters;
  return counters;
}

namespace {

class RecordingReporter final : public benchmark::ConsoleReporter {
 public:
  // The usual console table comes first, then the figures are stored for the summary printed after
  // all benchmarks have ended.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates such as mean and median would overwrite real measurements, and zero iterations
      // would divide by zero. A failed benchmark leaves no entry, so the summary omits its lines.
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      // The accumulated time is the wall-clock total in seconds, whatever unit the benchmark
      // displays: 0.5 s over 1,000 iterations stores 0.0005.
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      // By name and arguments; how long or how timed is not part of it.
      const std::string name =
          run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      // emplace leaves an existing entry alone, so a repetition can only lower it: 2.1 ms followed
      // by 1.9 ms keeps 1.9 ms.
      auto [entry, added] = SecondsPerIteration().emplace(name, seconds);
      if (!added) entry->second = std::min(entry->second, seconds);
      // Counters are overwritten on each repetition, so they may belong to a different repetition
      // than the time kept above.
      for (const auto& [counter, value] : run.counters) Counters()[name][counter] = value.value;
    }
  }
};

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Null means the benchmark did not run or failed, for example when a filter left it out; callers
// test for it before dividing.
const double* Find(const std::string& name) {
  const auto& seconds = SecondsPerIteration();
  const auto found = seconds.find(name);
  return found == seconds.end() ? nullptr : &found->second;
}

void PrintRenderTable() {
  const double* reference = Find(kReferenceName);
  const double* floor = Find(kFloorName);
  const double* hotFloor = Find(kHotFloorName);
  std::printf(
      "\nRenderer, every frame of the run on the real map (this run; speed-up = reference / kernel,\n"
      "x floor = kernel / floor; the floors read the map through precomputed offset tables)\n");
  std::printf("%-26s %10s %10s %10s %12s\n", "kernel", "us/frame", "speed-up", "x floor", "x hot floor");
  // The reference, the kernels in the program's order of preference, the
  // floors, then any other render benchmark.
  std::vector<std::string> names = {kReferenceName};
  // Kernels are listed whether or not they were measured; the printing loop skips names without a
  // time.
  for (const KernelInfo& kernel : Kernels()) names.push_back(std::string(kRenderPrefix) + std::string(kernel.name));
  names.emplace_back(kFloorName);
  names.emplace_back(kHotFloorName);
  for (const auto& entry : SecondsPerIteration()) {
    // The search through names keeps a benchmark already placed above from getting a second row.
    if (StartsWith(entry.first, kRenderPrefix) && std::find(names.begin(), names.end(), entry.first) == names.end()) {
      names.push_back(entry.first);
    }
  }
  for (const std::string& name : names) {
    const double* found = Find(name);
    if (found == nullptr) continue;
    const double seconds = *found;
    // sizeof counts the terminating null, hence the minus one: Render/floor-hot prints as
    // floor-hot. One iteration draws the whole run, so its time is divided by the frame count.
    std::printf("%-26s %10.3f", name.c_str() + sizeof kRenderPrefix - 1, seconds / kFrameCount * 1e6);
    // The ratios point opposite ways. With a reference of 60 ms, a kernel of 15 ms and a floor of
    // 12 ms, the speed-up is 4.00x, where higher is better, and the floor ratio 1.25x, where lower
    // is better.
    if (reference) std::printf(" %9.2fx", *reference / seconds);
    if (floor) std::printf(" %9.2fx", seconds / *floor);
    if (hotFloor) std::printf(" %11.2fx", seconds / *hotFloor);
    std::printf("\n");
  }
  const KernelInfo& chosen = ChosenKernel();
  const double* production = Find(std::string(kRenderPrefix) + std::string(chosen.name));
  std::printf("\nChosen on this processor: %.*s\n", static_cast<int>(chosen.name.size()), chosen.name.data());
  if (production && reference) {
    // The verdict uses the unrounded ratio, so 2.996 prints as 3.00x and still counts as MISSED.
    std::printf("  %.2fx faster than the reference (target at least 3x): %s\n", *reference / *production,
                *reference / *production >= 3 ? "met" : "MISSED");
  }
  if (production && floor) {
    std::printf("  %.2fx the floor's time (target at most 1.5x): %s\n", *production / *floor,
                *production / *floor <= 1.5 ? "met" : "MISSED");
  }
  if (production && hotFloor) std::printf("  %.2fx the hot floor's time\n", *production / *hotFloor);
}

void PrintRunFigures() {
  std::printf("\n");
  if (const double* build = Find(kBuildMapName)) {
    std::printf("BuildMap: %.1f us (target under 1000 us): %s\n", *build * 1e6, *build < 1e-3 ? "met" : "MISSED");
  }
  if (const double* run = Find(kHeadlessName)) {
    const double rate = kFrameCount / *run;
    std::printf("Headless run, unpaced, map build included: %.0f frames per second (target at least 50,000): %s\n",
                rate, rate >= 50000 ? "met" : "MISSED");
  }
  const double* empty = Find(kStartupEmptyName);
  const double* startup = Find(kStartupHeadlessName);
  if (empty && startup) {
    std::printf("Start-up of a headless run: %.3f ms, %.2fx an empty C++ program's %.3f ms (target at most 1.2x): %s\n",
                *startup * 1e3, *startup / *empty, *empty * 1e3, *startup / *empty <= 1.2 ? "met" : "MISSED");
  }
  if (const double* whole = Find(kWholeRunName)) {
    const double peak = Counters()[kWholeRunName][kPeakKibCounter];
    std::printf("Whole headless run as a process: %.1f ms, peak resident memory %.0f KiB (target under 4096): %s\n",
                *whole * 1e3, peak, peak < 4096 ? "met" : "MISSED");
    if (const double* plain = Find(kPlainProgramName)) {
      std::printf("  %.2fx the plain program doing the same work (%.2f ms: map, frames, presentation, nothing else)\n",
                  *whole / *plain, *plain * 1e3);
    }
    if (const double* before = Find(kWholeRunBeforeName)) {
      std::printf("  before (CLOUDPLANE_BENCH_BEFORE): %.2f ms; now %.3fx its time (target at most 0.8x): %s\n",
                  *before * 1e3, *whole / *before, *whole / *before <= 0.8 ? "met" : "MISSED");
    }
  }
  // Everything else that ran (the recording benchmarks and any others).
  bool header = false;
  for (const auto& [name, seconds] : SecondsPerIteration()) {
    if (StartsWith(name, kRenderPrefix) || name == kBuildMapName || name == kHeadlessName ||
        StartsWith(name, "Process/") || StartsWith(name, "WriteLimit/")) {
      continue;
    }
    if (!header) std::printf("Other figures:\n");
    header = true;
    std::printf("  %-40s %12.3f ms per iteration\n", name.c_str(), seconds * 1e3);
  }
}

}  // namespace
}  // namespace cloudplane::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  cloudplane::bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  cloudplane::bench::PrintRenderTable();
  cloudplane::bench::PrintRunFigures();
  cloudplane::bench::PrintRecordingFigures();
  cloudplane::bench::PrintRemasterFigures();
  cloudplane::bench::PrintWindowFigures();
  return 0;
}
