// The renderer side by side: the per-pixel reference, every kernel this
// processor supports, and two floors that only read the map through
// precomputed offsets. Each iteration renders all 3,051 frames of the run
// with their own eye values on the real map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "driver/demo.h"
#include "map/build.h"
#include "render/kernels.h"
#include "render/plane.h"
#include "render/rows.h"
#include "tests/support/reference_plane.h"

namespace cloudplane::bench {
namespace {

inline constexpr int kFramePixels = kRenderedRows * kFrameWidth;

const Block& RealMap() {
  static const std::unique_ptr<Block> map = [] {
    auto built = std::make_unique<Block>();
    BuildMapFromSeed(*built, kMapSeed);
    return built;
  }();
  return *map;
}

void SweepFrames(benchmark::State& state, PlaneKernel kernel) {
  const Block& map = RealMap();
  auto frame = std::make_unique<Block>();
  for ([[maybe_unused]] auto _ : state) {
    for (std::int32_t counter = kFirstFrame; counter <= kLastFrame; ++counter) {
      const EyeValues eye = EyeFor(counter);
      kernel(map, *frame, eye.x, eye.y, eye.height);
      benchmark::DoNotOptimize(frame->data());
      benchmark::ClobberMemory();
    }
  }
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameCount,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The map offsets that frame `counter` reads, pixel by pixel.
void FrameOffsets(std::int32_t counter, std::uint16_t* offsets) {
  const EyeValues eye = EyeFor(counter);
  for (int row = 0; row < kRenderedRows; ++row) {
    const RowSetup setup = SetUpRow(row, eye.x, eye.y, eye.height);
    for (int p = 0; p < kFrameWidth; ++p) {
      offsets[row * kFrameWidth + p] = static_cast<std::uint16_t>(PixelPosition(setup, p) >> 16);
    }
  }
}

// Frame i of the sweep reads through table i % tableCount.
void SweepTables(benchmark::State& state, const std::vector<std::uint16_t>& tables, int tableCount) {
  const Block& map = RealMap();
  auto frame = std::make_unique<Block>();
  for ([[maybe_unused]] auto _ : state) {
    for (int i = 0; i < kFrameCount; ++i) {
      const std::uint16_t* offsets = tables.data() + static_cast<std::size_t>(i % tableCount) * kFramePixels;
      std::uint8_t* out = frame->data();
      for (int p = 0; p < kFramePixels; ++p) out[p] = map[offsets[p]];
      benchmark::DoNotOptimize(frame->data());
      benchmark::ClobberMemory();
    }
  }
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameCount,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every frame's own table: 3,051 x 24,832 offsets (151 MB), so the table is
// read from main memory as the sweep goes.
void Floor(benchmark::State& state) {
  static const std::vector<std::uint16_t> tables = [] {
    std::vector<std::uint16_t> all(static_cast<std::size_t>(kFrameCount) * kFramePixels);
    for (int i = 0; i < kFrameCount; ++i) FrameOffsets(kFirstFrame + i, all.data() + std::size_t(i) * kFramePixels);
    return all;
  }();
  SweepTables(state, tables, kFrameCount);
}

// Eight frames spread over the run, their tables (397 KB) kept in cache and
// taken in turn: the same number of map reads with the table traffic cheap.
inline constexpr int kHotTables = 8;

void HotFloor(benchmark::State& state) {
  static const std::vector<std::uint16_t> tables = [] {
    std::vector<std::uint16_t> some(static_cast<std::size_t>(kHotTables) * kFramePixels);
    for (int i = 0; i < kHotTables; ++i) {
      FrameOffsets(kFirstFrame + i * (kFrameCount / kHotTables), some.data() + std::size_t(i) * kFramePixels);
    }
    return some;
  }();
  SweepTables(state, tables, kHotTables);
}

[[maybe_unused]] const bool kRegistered = [] {
  benchmark::RegisterBenchmark(kReferenceName, [](benchmark::State& state) {
    SweepFrames(state, testing::ReferenceRenderPlane);
  })->Unit(benchmark::kMillisecond);
  for (const KernelInfo& kernel : Kernels()) {
    if (!CpuHas(kernel.need)) continue;
    const PlaneKernel render = kernel.render;
    benchmark::RegisterBenchmark((std::string(kRenderPrefix) + std::string(kernel.name)).c_str(),
                                 [render](benchmark::State& state) { SweepFrames(state, render); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark(kFloorName, Floor)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kHotFloorName, HotFloor)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace cloudplane::bench
