// GifRecorder: the drawn frames as an animated GIF, coded on worker threads.
//
// At each drawn frame the screen is copied into a small ring of slots; the
// workers code frame k from screens k-1 and k (see gif_frames.h), and the
// pieces are written in frame order by the thread that runs the program, so
// the file is the same byte for byte whatever the number of threads. With
// `threads` <= 1 every frame is coded on the program's thread. The workers
// start in Open(), which fails with "cannot start threads: ..." and leaves
// nothing when the system won't give them all. The ring's size bounds
// memory: the program waits when the coding falls behind.
#pragma once

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/capture/atomic_file.h"
#include "host/capture/gif/gif_frames.h"
#include "host/capture/recorder.h"
#include "host/process/thread.h"
#include "screen/frame_tracker.h"

namespace cloudplane {

class GifRecorder final : public Recorder {
 public:
  explicit GifRecorder(int threads);
  ~GifRecorder() override;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  bool Open(const std::string& path, std::string& error);
  void OnRefresh(const VirtualPc& pc, bool videoWritten) override;
  int FramesWritten() const override;
  void Finish(bool completed) override;

 private:
  struct Slot {
    IndexedScreen screen{};  // the screen after frame k
    std::string piece;       // frame k coded
    bool coded = false;
  };

  void Work();
  void EncodeFrame(int frame, std::string& piece);
  // Writes the coded frames that are next in order, and waits until the
  // frames below `until` are written. Called with the lock held; writes
  // with it released.
  void WriteInOrder(std::unique_lock<std::mutex>& lock, int until);
  void Write(const std::string& bytes);
  void NoteCodingError(const char* what);
  void StopWorkers();

  AtomicFile file_;
  FrameTracker tracker_;
  GifColours colours_;
  std::vector<Slot> ring_;
  std::vector<Thread> workers_;

  mutable std::mutex mutex_;
  std::condition_variable workReady_;  // a screen to code, or stopping
  std::condition_variable pieceReady_;
  int produced_ = 0;  // screens in the ring so far
  int assigned_ = 0;  // frames taken by a worker
  int written_ = 0;
  bool stopping_ = false;
  // The first coding error, under the lock; kept without allocating, since
  // running out of memory is one.
  std::array<char, 200> codingError_{};
  std::string writeError_;    // the first; only the program's thread writes
  bool writeFailed_ = false;  // also when a stop signal cut a write short
};

}  // namespace cloudplane
