// RemasterWorkers: whole remastered pictures rendered on several threads.
//
// Holds threads - 1 worker threads for its lifetime; Render splits the
// picture's rows into small chunks that the workers and the calling thread
// take in turn, and returns when the picture is complete. With one thread it
// starts none and renders on the caller (the form a single-threaded browser
// build uses). The picture is the same whatever the thread count. Render is
// called from one thread at a time.
//
//   RemasterWorkers workers(UsableCores());
//   workers.Render(scene, counter, view, pixels, width);
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "remaster/kernels.h"
#include "remaster/remaster_scene.h"
#include "remaster/render_remaster.h"

namespace cloudplane {

class RemasterWorkers {
 public:
  explicit RemasterWorkers(int threads);
  ~RemasterWorkers();
  RemasterWorkers(const RemasterWorkers&) = delete;
  RemasterWorkers& operator=(const RemasterWorkers&) = delete;

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  void Render(const RemasterScene& scene, double frameCounter, const RemasterView& view, std::uint32_t* xrgb,
              std::size_t strideWords, const RemasterKernel& kernel = ChosenRemasterKernel());

 private:
  struct Job {
    const RemasterKernel* kernel;
    const RemasterScene* scene;
    double frameCounter;
    RemasterView view;
    std::uint32_t* xrgb;
    std::size_t strideWords;
    int chunks;
  };

  void Work();
  void RunChunks();

  std::mutex mutex_;
  std::condition_variable started_;
  std::condition_variable finished_;
  Job job_{};
  std::uint64_t generation_ = 0;
  std::atomic<int> nextChunk_ = 0;
  int busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace cloudplane
