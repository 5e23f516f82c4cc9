#include "remaster/remaster_workers.h"

#include <algorithm>
#include <utility>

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

}  // namespace

RemasterWorkers::~RemasterWorkers() { Stop(); }

bool RemasterWorkers::Start(int threads, std::unique_ptr<ThreadStarter> starter, std::string& error) {
  Stop();
  starter_ = std::move(starter);
  const int extra = std::max(threads, 1) - 1;
  for (int i = 0; i < extra; ++i) {
    if (!starter_->Start([this] { Work(); }, error)) {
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
    stopping_ = true;
  }
  started_.notify_all();
  starter_->JoinAll();
  starter_.reset();
  workers_ = 0;
  stopping_ = false;
}

void RemasterWorkers::Render(const RemasterScene& scene, double frameCounter, const RemasterView& view,
                             std::uint32_t* xrgb, std::size_t strideWords, const RemasterKernel& kernel) {
  const int far = view.fill ? std::min(kFarRows, view.height) : 0;
  const int chunks = far + (view.height - far + kChunkRows - 1) / kChunkRows;
  {
    const std::lock_guard lock(mutex_);
    job_ = Job{&kernel, &scene, frameCounter, view, xrgb, strideWords, chunks, far};
    nextChunk_.store(0, std::memory_order_relaxed);
    busy_ = workers_;
    failure_ = nullptr;
    ++generation_;
  }
  started_.notify_all();
  RunChunks();
  std::unique_lock lock(mutex_);
  // The picture is not left while a worker still draws into it.
  finished_.wait(lock, [this] { return busy_ == 0; });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void RemasterWorkers::RunChunks() {
  // The job stays as it is until every thread is done with it.
  const Job& job = job_;
  try {
    for (;;) {
      const int chunk = nextChunk_.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= job.chunks) return;
      const auto [first, count] = ChunkRows(chunk, job.view.height, job.far);
      RenderRemasterWith(*job.kernel, *job.scene, job.frameCounter, job.view, job.xrgb, job.strideWords, first, count);
    }
  } catch (...) {
    // The other threads take the chunks left; Render tells the caller.
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::current_exception();
  }
}

void RemasterWorkers::Work() {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      started_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    RunChunks();
    bool last = false;
    {
      const std::lock_guard lock(mutex_);
      last = --busy_ == 0;
    }
    if (last) finished_.notify_one();
  }
}

}  // namespace cloudplane
