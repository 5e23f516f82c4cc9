#include "remaster/remaster_workers.h"

#include <algorithm>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cloudplane {
namespace {

// Rows per chunk: small enough that the band's rows (far dearer than the
// black ones) spread evenly, large enough that taking a chunk costs nothing.
constexpr int kChunkRows = 8;
// A filled picture's last rows look ever farther off and cost the most (the
// last one dozens of the others): they are taken first, one row a chunk, so
// that no thread is left with several of them at the end.
constexpr int kFarRows = 32;

// The rows of chunk `chunk` of a picture `height` rows tall, `far` of them
// single: first those, from the bottom up, then the others kChunkRows at a
// time from the top.
std::pair<int, int> ChunkRows(int chunk, int height, int far) {
  if (chunk < far) return {height - 1 - chunk, 1};
  const int first = (chunk - far) * kChunkRows;
  return {first, std::min(kChunkRows, height - far - first)};
}

// One turn of a spin: the processor told that this is a spin, where it has
// the instruction for it.
void SpinPause() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

// Spins until done() or about `pauses` turns have passed; whether done().
template <typename Done>
bool SpinUntil(int pauses, Done done) {
  for (int i = 0; i < pauses; ++i) {
    if (done()) return true;
    SpinPause();
  }
  return done();
}

}  // namespace

RemasterWorkers::~RemasterWorkers() { Stop(); }

bool RemasterWorkers::Start(int threads, std::unique_ptr<ThreadStarter> starter, std::string& error) {
  Stop();
  starter_ = std::move(starter);
  const int extra = std::max(threads, 1) - 1;
  scratches_.clear();
  for (int i = 0; i <= extra; ++i) scratches_.push_back(std::make_unique<RemasterScratch>());
  for (int i = 0; i < extra; ++i) {
    if (!starter_->Start([this, i] { Work(i + 1); }, error)) {
      // Those that did start are waiting for a picture: end them.
      Stop();
      return false;
    }
    ++workers_;
  }
  return true;
}

void RemasterWorkers::Stop() {
  if (!starter_) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_.store(true, std::memory_order_release);
  }
  started_.notify_all();
  starter_->JoinAll();
  starter_.reset();
  workers_ = 0;
  stopping_.store(false, std::memory_order_relaxed);
}

void RemasterWorkers::Render(const RemasterScene& scene, double frameCounter, const RemasterView& view,
                             std::uint32_t* xrgb, std::size_t strideWords, const RemasterKernel& kernel) {
  const int far = view.fill ? std::min(kFarRows, view.height) : 0;
  const int chunks = far + (view.height - far + kChunkRows - 1) / kChunkRows;
  if (scratches_.empty()) scratches_.push_back(std::make_unique<RemasterScratch>());
  {
    const std::lock_guard lock(mutex_);
    job_ = Job{&kernel, &scene, frameCounter, view, xrgb, strideWords, chunks, far};
    nextChunk_.store(0, std::memory_order_relaxed);
    busy_.store(workers_, std::memory_order_relaxed);
    failure_ = nullptr;
    generation_.fetch_add(1, std::memory_order_release);
  }
  // (Cheap when every worker is still spinning: nobody waits on it.)
  started_.notify_all();
  RunChunks(*scratches_.front());
  // The picture is not left while a worker still draws into it.
  if (!SpinUntil(kSpinPauses, [this] { return busy_.load(std::memory_order_acquire) == 0; })) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return busy_.load(std::memory_order_acquire) == 0; });
  }
  const std::lock_guard lock(mutex_);
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void RemasterWorkers::RunChunks(RemasterScratch& scratch) {
  // The job stays as it is until every thread is done with it.
  const Job& job = job_;
  try {
    for (;;) {
      const int chunk = nextChunk_.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= job.chunks) return;
      const auto [first, count] = ChunkRows(chunk, job.view.height, job.far);
      RenderRemasterWith(*job.kernel, *job.scene, job.frameCounter, job.view, job.xrgb, job.strideWords, first, count,
                         scratch);
    }
  } catch (...) {
    // The other threads take the chunks left; Render tells the caller.
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::current_exception();
  }
}

void RemasterWorkers::Work(int worker) {
  RemasterScratch& scratch = *scratches_[static_cast<std::size_t>(worker)];
  std::uint64_t seen = 0;
  for (;;) {
    const auto moved = [&] {
      return stopping_.load(std::memory_order_acquire) || generation_.load(std::memory_order_acquire) != seen;
    };
    if (!SpinUntil(kSpinPauses, moved)) {
      std::unique_lock lock(mutex_);
      started_.wait(lock, moved);
    }
    if (stopping_.load(std::memory_order_acquire)) return;
    seen = generation_.load(std::memory_order_acquire);
    RunChunks(scratch);
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Through the mutex, so that a caller about to sleep sees the count.
      { const std::lock_guard lock(mutex_); }
      finished_.notify_one();
    }
  }
}

}  // namespace cloudplane
