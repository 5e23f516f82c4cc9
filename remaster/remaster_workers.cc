#include "remaster/remaster_workers.h"

#include <algorithm>

namespace cloudplane {
namespace {

// Rows per chunk: small enough that the band's rows (far dearer than the
// black ones) spread evenly, large enough that taking a chunk costs nothing.
constexpr int kChunkRows = 8;

}  // namespace

RemasterWorkers::RemasterWorkers(int threads) {
  const int extra = std::max(threads, 1) - 1;
  workers_.reserve(static_cast<std::size_t>(extra));
  for (int i = 0; i < extra; ++i) workers_.emplace_back([this] { Work(); });
}

RemasterWorkers::~RemasterWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  started_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void RemasterWorkers::Render(const RemasterScene& scene, double frameCounter, const RemasterView& view,
                             std::uint32_t* xrgb, std::size_t strideWords, const RemasterKernel& kernel) {
  const int chunks = (view.height + kChunkRows - 1) / kChunkRows;
  {
    const std::lock_guard lock(mutex_);
    job_ = Job{&kernel, &scene, frameCounter, view, xrgb, strideWords, chunks};
    nextChunk_.store(0, std::memory_order_relaxed);
    busy_ = static_cast<int>(workers_.size());
    ++generation_;
  }
  started_.notify_all();
  RunChunks();
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return busy_ == 0; });
}

// Takes chunks until none are left.
void RemasterWorkers::RunChunks() {
  // The job stays as it is until every thread is done with it.
  const Job& job = job_;
  for (;;) {
    const int chunk = nextChunk_.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= job.chunks) return;
    const int first = chunk * kChunkRows;
    const int count = std::min(kChunkRows, job.view.height - first);
    RenderRemasterWith(*job.kernel, *job.scene, job.frameCounter, job.view, job.xrgb, job.strideWords, first, count);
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
