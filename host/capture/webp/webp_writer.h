// WebpWriter: the writer of the .webp format, a PictureWriter
// (picture_writer.h) for animated, lossless WebP, through the WebP module
// (webp_module.h), loaded on first use. OpenWebpWriter opens one for a
// recording, as the formats' table does (format_writers.h).
//
// Each picture after the first is stored as the rectangle that changed
// since the one before (its corner moved to even coordinates, as the format
// requires), coded one of two ways: its unchanged pixels transparent over
// the previous picture, or the whole rectangle opaque. Every kProbeEvery-th
// picture is coded both ways and the smaller kept; the pictures after it
// are coded once, the way the probe before it chose (the exact view's
// rectangles all go transparent, the remastered view's, where little stays
// the same, opaque), so a picture costs one encoding, not two, and the file
// is within a fraction of a percent of trying both every time. An unchanged
// picture only lengthens the one before. The pictures waiting for a worker
// and the workers themselves are as many as fit a memory budget (at most
// four a worker), so a large picture holds fewer at once. Frames are encoded on
// `threads` worker threads while the run goes on and assembled in order at
// Commit(), so the file is the same byte for byte on any number of threads.
// The workers start in Open(), before the file: when the system refuses one
// it fails with "cannot start threads: ..." and leaves nothing.
// Durations are real time in milliseconds: picture i lasts from its tick's
// moment, rounded to the millisecond, to the next one's. Into a file that
// can be revisited, each frame is written, in order, as soon as it is coded
// and its duration is known (the next changed picture has come), and its
// bytes let go, so the coded run is never held whole; into a FIFO the
// animation is assembled at Commit() instead. A recording of a single
// picture is a still WebP (libwebpmux makes it so).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/capture/pictures/byte_sink.h"
#include "host/capture/pictures/picture_writer.h"
#include "host/capture/webp/webp_module.h"
#include "host/platform/atomic_file.h"
#include "host/process/thread.h"

namespace cloudplane {

class WebpWriter final : public PictureWriter {
 public:
  WebpWriter() = default;
  ~WebpWriter() override;
  WebpWriter(const WebpWriter&) = delete;
  WebpWriter& operator=(const WebpWriter&) = delete;

  bool Open(const std::string& path, const PictureFormat& picture, const EncoderSettings& settings, std::string& error);
  bool Add(const std::uint32_t* xrgb, std::int64_t tick) override;

  // How hard libwebp works on each frame (0-100).
  static constexpr int kEffort = 75;
  // Every this many pictures, one coded both ways.
  static constexpr std::size_t kProbeEvery = 16;

 protected:
  void Commit(std::int64_t endTick) override;
  void Abandon() override;

 private:
  struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  // One picture's frame: what to code, then what it was coded as.
  struct Frame {
    std::int64_t tick = 0;
    Rect rect;                            // width 0: unchanged, no frame of its own
    std::vector<std::uint32_t> pixels;    // the rectangle, opaque
    std::vector<std::uint8_t> unchanged;  // per pixel, for the transparent coding
    WebpBytes coded;
    bool blend = false;
    bool done = false;
    // Coded both ways (a probe), or the way probe `guide` chose.
    std::size_t index = 0;
    bool probe = false;
    std::size_t guide = 0;
  };

  void Work();
  void EncodeFrame(Frame& frame);
  // EncodeFrame, with what it throws kept as the recording's error.
  void EncodeKeepingErrors(Frame& frame);
  void NoteError(const std::string& problem);
  // Under the lock: the frame is coded (or has failed).
  void MarkDone(Frame& frame);
  void StopWorkers();
  void ReleaseFrames();
  std::int64_t Milliseconds(std::int64_t tick) const;
  // The frames that are coded and whose durations are known, written and
  // let go; at the end (`ending`) all of them, the last lasting to endTick.
  // False when the file failed.
  bool WriteReady(bool ending, std::int64_t endTick);
  bool WritePiece(const WebpFrame& piece);

  AtomicFile file_;
  FileSink sink_;
  const WebpModuleApi* api_ = nullptr;
  PictureFormat format_;
  std::vector<std::uint32_t> previous_;
  std::deque<Frame> frames_;  // stable addresses as it grows; the first is frame base_
  std::size_t base_ = 0;
  bool streaming_ = false;  // the file can be revisited: frames are written as they are ready
  bool begun_ = false;      // the animation's header is written
  std::vector<std::int8_t> probeChoice_;  // each probe's way, by probe: -1 not yet, 0 opaque, 1 transparent
  std::vector<Thread> workers_;
  std::size_t maxPending_ = 2;

  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable frameDone_;
  std::size_t queued_ = 0;  // frames handed to the workers so far
  std::size_t taken_ = 0;   // frames a worker has started
  std::size_t finished_ = 0;
  bool stopping_ = false;
  std::string failure_;  // the first problem, under the lock: the workers meet them too
};

std::unique_ptr<PictureWriter> OpenWebpWriter(const RecordingRequest& request, std::string& error);

}  // namespace cloudplane
