// RemasterWorkers: whole remastered pictures rendered on several threads.
//
// Start(threads, starter, error) starts threads - 1 worker threads through
// the platform's `starter` (thread_starter.h), kept until the workers end;
// when the platform refuses one it returns false with the reason in `error`
// and leaves no worker running. Render splits the picture's rows into small
// chunks that the workers and the calling thread take in turn, and returns
// when the picture is complete. Without workers (no Start, or one thread)
// it renders on the caller (the form a single-threaded browser build uses).
// The picture is the same whatever the thread count. Render is called from
// one thread at a time; what a chunk throws on a worker (std::bad_alloc) is
// thrown again by Render on the caller once the other chunks are done.
//
// Between pictures a worker spins for a moment (about kSpinPauses pauses,
// tens of microseconds) before it sleeps, and so does the caller waiting for
// the last chunks: pictures drawn back to back (a recording, a benchmark, a
// window behind on its refreshes) start on threads already awake instead of
// paying each thread's wake-up, while a view at a display's rate, a dozen
// milliseconds between pictures, leaves the cores idle in between. Each
// thread keeps its rows' scratch (render_remaster.h) from one picture to the
// next.
//
//   RemasterWorkers workers;
//   if (!workers.Start(UsableCores(), std::make_unique<ThreadGroup>(), error)) ...
//   workers.Render(scene, counter, view, pixels, width);
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "remaster/kernels.h"
#include "remaster/remaster_scene.h"
#include "remaster/render_remaster.h"
#include "remaster/thread_starter.h"

namespace cloudplane {

class RemasterWorkers {
 public:
  RemasterWorkers() = default;
  ~RemasterWorkers();
  RemasterWorkers(const RemasterWorkers&) = delete;
  RemasterWorkers& operator=(const RemasterWorkers&) = delete;

  static constexpr int kSpinPauses = 2048;

  bool Start(int threads, std::unique_ptr<ThreadStarter> starter, std::string& error);
  int Threads() const { return workers_ + 1; }

  void Render(const RemasterScene& scene, double frameCounter, const RemasterView& view, std::uint32_t* xrgb,
              std::size_t strideWords, const RemasterKernel& kernel = ChosenRemasterKernel());

 private:
  struct Job {
    const RemasterKernel* kernel = nullptr;
    const RemasterScene* scene = nullptr;
    double frameCounter = 0;
    RemasterView view;
    std::uint32_t* xrgb = nullptr;
    std::size_t strideWords = 0;
    int chunks = 0;
    int far = 0;  // the single rows at the bottom, taken first
  };

  void Work(int worker);
  // Takes chunks until none are left, keeping what one throws.
  void RunChunks(RemasterScratch& scratch);
  void Stop();

  std::unique_ptr<ThreadStarter> starter_;
  int workers_ = 0;
  // One a thread: the caller's first, then each worker's.
  std::vector<std::unique_ptr<RemasterScratch>> scratches_;
  std::mutex mutex_;
  std::condition_variable started_;
  std::condition_variable finished_;
  Job job_{};
  // Moves on (under the mutex, after job_ is set) for each picture; read
  // without the mutex by the threads that spin.
  std::atomic<std::uint64_t> generation_ = 0;
  std::atomic<int> nextChunk_ = 0;
  std::atomic<int> busy_ = 0;  // workers still on this picture
  std::atomic<bool> stopping_ = false;
  std::exception_ptr failure_;  // what a chunk of this picture threw first
};

}  // namespace cloudplane
