// The benchmark binary's entry point: every bench/*.cc registers its
// benchmarks; this runs them.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
