// The memory's write limit, the yardstick of the remastered view's figures:
// how fast a picture's worth of memory can be written at all, on one thread
// and on all the cores the process may use, at the sizes the renderer is
// measured at. Each iteration writes one picture's bytes, with stores that
// bypass the caches (the ones the renderer uses for its rows; they go to
// memory whatever the picture's size), and with plain stores (memset) into
// the next of enough pictures to outgrow any cache (512 MiB), so that they
// too reach memory (each line read before it is written). The summary
// (remaster_figures.cc) shows the renderer against both and holds it to the
// streamed stores, the faster.
//
// On all cores each thread fills its own stretch, the threads held on a
// spinning barrier between the iterations so that nothing but the stores is
// timed (no waking, no sleeping).
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "bench/figures.h"
#include "host/platform/cores.h"

namespace cloudplane::bench {
namespace {

enum class Stores { kPlain, kStreamed };

// A spin that lets another thread have the core now and then (the machine
// may be shared).
void Pause(int& spins) {
  if (++spins % 64 == 0) {
    std::this_thread::yield();
  } else {
    _mm_pause();
  }
}

__attribute__((target("avx2"))) void Stream256(std::uint32_t* from, std::size_t words) {
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i < words && (reinterpret_cast<std::uintptr_t>(from + i) & 31) != 0; ++i) from[i] = 0;
  for (; i + 8 <= words; i += 8) _mm256_stream_si256(reinterpret_cast<__m256i*>(from + i), zero);
  for (; i < words; ++i) from[i] = 0;
}

void Stream128(std::uint32_t* from, std::size_t words) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i < words && (reinterpret_cast<std::uintptr_t>(from + i) & 15) != 0; ++i) from[i] = 0;
  for (; i + 4 <= words; i += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(from + i), zero);
  for (; i < words; ++i) from[i] = 0;
}

void Fill(Stores stores, std::uint32_t* from, std::size_t words) {
  if (stores == Stores::kPlain) {
    std::memset(from, 0, words * sizeof *from);
    return;
  }
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) {
    Stream256(from, words);
  } else {
    Stream128(from, words);
  }
  _mm_sfence();
}

// Threads that fill their stretches of the buffer each time the generation
// moves on, spinning in between.
class Fillers {
 public:
  Fillers(int threads, Stores stores, std::size_t words) : threads_(threads), stores_(stores), words_(words) {
    for (int t = 1; t < threads_; ++t) helpers_.emplace_back([this, t] { Help(t); });
  }
  ~Fillers() {
    stopping_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
    for (std::thread& helper : helpers_) helper.join();
  }
  Fillers(const Fillers&) = delete;
  Fillers& operator=(const Fillers&) = delete;

  void FillOnce(std::uint32_t* buffer) {
    buffer_ = buffer;
    left_.store(threads_ - 1, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    FillPart(0);
    int spins = 0;
    while (left_.load(std::memory_order_acquire) != 0) Pause(spins);
  }

 private:
  void FillPart(int t) {
    // Stretches of whole cache lines.
    const std::size_t lines = words_ / 16;
    const std::size_t first = lines * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads_) * 16;
    const std::size_t last =
        t + 1 == threads_ ? words_ : lines * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(threads_) * 16;
    Fill(stores_, buffer_ + first, last - first);
  }

  void Help(int t) {
    std::uint64_t seen = 0;
    for (;;) {
      std::uint64_t now = generation_.load(std::memory_order_acquire);
      int spins = 0;
      while (now == seen) {
        Pause(spins);
        now = generation_.load(std::memory_order_acquire);
      }
      seen = now;
      if (stopping_.load(std::memory_order_acquire)) return;
      FillPart(t);
      left_.fetch_sub(1, std::memory_order_acq_rel);
    }
  }

  int threads_;
  Stores stores_;
  std::uint32_t* buffer_ = nullptr;  // published by the generation's release
  std::size_t words_;
  std::atomic<std::uint64_t> generation_ = 0;
  std::atomic<int> left_ = 0;
  std::atomic<bool> stopping_ = false;
  std::vector<std::thread> helpers_;
};

constexpr std::size_t kBeyondCaches = std::size_t{512} << 20;

void BM_WriteLimit(benchmark::State& state, int width, int height, bool allCores, Stores stores) {
  const auto words = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t pictures =
      stores == Stores::kPlain ? (kBeyondCaches + words * sizeof(std::uint32_t) - 1) / (words * sizeof(std::uint32_t))
                               : 1;
  // Aligned as the hosts' pictures are (a vector's storage: 16 bytes or more).
  std::vector<std::uint32_t> buffer(words * pictures, 1);
  const int threads = allCores ? UsableCores() : 1;
  Fillers fillers(threads, stores, words);
  std::size_t next = 0;
  for ([[maybe_unused]] auto _ : state) {
    fillers.FillOnce(buffer.data() + next * words);
    next = next + 1 == pictures ? 0 : next + 1;
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.counters["GB/s"] = benchmark::Counter(static_cast<double>(words * sizeof(std::uint32_t)) * 1e-9 *
                                                  static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}

const bool kRegistered = [] {
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    for (const bool allCores : {false, true}) {
      for (const Stores stores : {Stores::kPlain, Stores::kStreamed}) {
        std::string name = WriteLimitName(width, height, allCores);
        name.append(stores == Stores::kPlain ? "/plain" : "/streamed");
        benchmark::RegisterBenchmark(name.c_str(), BM_WriteLimit, width, height, allCores, stores)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace cloudplane::bench
