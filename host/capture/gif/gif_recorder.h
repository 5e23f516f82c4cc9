// GifRecorder: the drawn frames as an animated GIF, coded on worker threads.
// Each frame is the bare 320x200 screen, or the screen scaled into the
// recording's size by whole rows and columns (ScaledGifScreen, gif_frames.h).
//
// In real time (the default) it keeps every second frame, and the last one
// shown, each delayed from its moment in the run to the next kept one's,
// both rounded to GIF's centiseconds (so 3, 3, 2, 3, ... at the VGA's rate),
// and the GIF plays at the demo's speed; with kEveryFrame it keeps every
// frame at 2 cs, the shortest delay viewers honour. At each kept frame the
// screen is copied into a small ring of slots; the workers code kept screen
// i from screens i-1 and i (see gif_frames.h), and the pieces are written in
// order by the thread that runs the program, each once the next kept screen
// (and so its delay) is known, so the file is the same byte for byte
// whatever the number of threads. With `threads` <= 1 every screen is coded
// on the program's thread. The workers start in Open(), which fails with
// "cannot start threads: ..." and leaves nothing when the system won't give
// them all. The ring's size bounds memory: the program waits when the coding
// falls behind; a large picture gets fewer slots and workers, so a
// recording's memory stays within a budget whatever the core count.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/capture/gif/gif_frames.h"
#include "host/capture/recorder.h"
#include "host/capture/recording_rate.h"
#include "host/capture/recording_request.h"
#include "host/platform/atomic_file.h"
#include "host/process/thread.h"

namespace cloudplane {

enum class GifTiming : std::uint8_t { kRealTime, kEveryFrame };

class GifRecorder final : public Recorder {
 public:
  GifRecorder(int threads, GifTiming timing, Rate refreshRate, int width = kScreenWidth, int height = kScreenHeight);
  ~GifRecorder() override;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  bool Open(const std::string& path, std::string& error);
  void OnFrame(const ShownFrame& frame) override;
  int FramesWritten() const override;
  void Finish(bool completed) override;

  // The delay of a kept frame `frame` of the run whose next kept frame (or
  // the end of the run) is `next`, in centiseconds.
  int DelayOf(int frame, int next) const;

 private:
  struct Slot {
    std::vector<std::uint8_t> screen;  // the kept screen, scaled
    int frame = 0;                     // its frame in the run
    GifImage image;                    // coded
    bool coded = false;
  };

  void Keep(const std::uint8_t* screen, int frame);
  void Work();
  void EncodeImage(int kept, GifImage& image);
  // Writes the coded images that are next in order and whose delays are
  // known, and waits until those below `until` are written. Called with the
  // lock held; writes with it released.
  void WriteInOrder(std::unique_lock<std::mutex>& lock, int until);
  void Write(const std::string& bytes);
  void NoteCodingError(const char* what);
  void StopWorkers();

  GifTiming timing_;
  Rate refreshRate_;
  ScaledGifScreen scaled_;
  AtomicFile file_;
  int framesShown_ = 0;
  GifColours colours_;
  IndexedScreen last_{};  // the latest frame not kept, kept at the end
  bool lastPending_ = false;
  std::vector<Slot> ring_;
  std::vector<Thread> workers_;

  mutable std::mutex mutex_;
  std::condition_variable workReady_;  // a screen to code, or stopping
  std::condition_variable pieceReady_;
  int produced_ = 0;  // screens in the ring so far
  int assigned_ = 0;  // screens taken by a worker
  int written_ = 0;
  int endFrame_ = -1;  // the frames of the run, once it has ended
  bool stopping_ = false;
  // The first coding error, under the lock; kept without allocating, since
  // running out of memory is one.
  std::array<char, 200> codingError_{};
  std::string writeError_;    // the first; only the program's thread writes
  bool writeFailed_ = false;  // also when a stop signal cut a write short
};

// The writer of the .gif format (format_writers.h): on the request's threads,
// in real time unless it asks for every frame.
std::unique_ptr<Recorder> OpenGifRecorder(const RecordingRequest& request, std::string& error);

}  // namespace cloudplane
