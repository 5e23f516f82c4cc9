// The rest of the program's cost: the map build, and the whole unpaced
// headless run (map build, 3,051 frames rendered, presented and refreshed
// on a VirtualPc, the mode changes) as frames per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/figures.h"
#include "driver/demo.h"
#include "screen/frame_tracker.h"
#include "machine/virtual_pc.h"
#include "map/build.h"

namespace cloudplane::bench {
namespace {

// cppcheck-suppress constParameterCallback
void BuildMapBench(benchmark::State& state) {
  auto map = std::make_unique<Block>();
  for ([[maybe_unused]] auto _ : state) {
    BuildMapFromSeed(*map, kMapSeed);
    benchmark::DoNotOptimize(map->data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BuildMapBench)->Name(kBuildMapName)->Unit(benchmark::kMicrosecond);

void HeadlessRunBench(benchmark::State& state) {
  int shown = 0;
  for ([[maybe_unused]] auto _ : state) {
    VirtualPc pc;
    FrameCounterObserver frames;
    pc.AddObserver(&frames);
    benchmark::DoNotOptimize(RunDemo(pc));
    shown += frames.Shown();
  }
  if (shown != kFrameCount * static_cast<int>(state.iterations())) state.SkipWithError("frames were lost");
  state.counters["frames_per_s"] = benchmark::Counter(shown, benchmark::Counter::kIsRate);
}
BENCHMARK(HeadlessRunBench)->Name(kHeadlessName)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cloudplane::bench
