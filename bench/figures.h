// Figures shared between the benchmarks and the summary that bench_main.cc
// prints after the run: the reporter records every benchmark's time per
// iteration by name, and the summary turns them into ratios from this run.
#pragma once

#include <map>
#include <string>

namespace cloudplane::bench {

// Seconds per iteration of each benchmark run so far (the fastest of its
// repetitions).
std::map<std::string, double>& SecondsPerIteration();

// The render benchmarks sweep every frame of the run once per iteration.
inline constexpr char kRenderPrefix[] = "Render/";
inline constexpr char kReferenceName[] = "Render/reference";
inline constexpr char kFloorName[] = "Render/floor";
inline constexpr char kHotFloorName[] = "Render/floor-hot";
inline constexpr char kBuildMapName[] = "BuildMap";
inline constexpr char kHeadlessName[] = "HeadlessRun";

}  // namespace cloudplane::bench
