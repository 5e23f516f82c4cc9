#include "host/capture/gif/gif_recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace cloudplane {
namespace {

// Slots per worker: enough that workers rarely wait for the program or
// for the writer; 32 slots hold about 2 MB of screens.
constexpr int kSlotsPerWorker = 2;
constexpr int kMaxSlots = 32;

}  // namespace

GifRecorder::GifRecorder(int threads) : workers_(static_cast<std::size_t>(threads > 1 ? threads : 0)) {
  const int workers = static_cast<int>(workers_.size());
  ring_.resize(static_cast<std::size_t>(std::clamp(workers * kSlotsPerWorker + 2, 3, kMaxSlots)));
}

GifRecorder::~GifRecorder() { StopWorkers(); }

bool GifRecorder::Open(const std::string& path, std::string& error) {
  // The workers first, so that a system that refuses them sees no file.
  for (Thread& worker : workers_) {
    if (!worker.Start([this] { Work(); }, kThreadStackBytes, error)) {
      // The workers that did start are waiting for screens: end them.
      StopWorkers();
      return false;
    }
  }
  if (file_.Open(path, error)) return true;
  StopWorkers();
  return false;
}

void GifRecorder::OnRefresh(const VirtualPc& pc, bool videoWritten) {
  if (!tracker_.Refresh(pc, videoWritten)) return;
  const int frame = tracker_.FramesShown() - 1;
  const int slots = static_cast<int>(ring_.size());
  std::unique_lock lock(mutex_);
  if (frame == 0) {
    // One colour table for the whole recording: the DAC as the first frame
    // shows it (the program loads its palette once, before drawing).
    colours_ = GifColoursFor(ExpandDac(pc.Dac()));
    try {
      Write(GifHeader(colours_));
    } catch (const std::bad_alloc&) {
      NoteCodingError("out of memory");
    } catch (const std::exception& e) {
      NoteCodingError(e.what());
    }
  }
  // Screen k's slot last held screen k - slots, which frames k - slots and
  // k - slots + 1 read: both must be written (so coded) first.
  WriteInOrder(lock, frame - slots + 2);
  Slot& slot = ring_[static_cast<std::size_t>(frame % slots)];
  std::memcpy(slot.screen.data(), pc.Video().data(), slot.screen.size());
  slot.coded = false;
  ++produced_;
  if (workers_.empty()) {
    lock.unlock();
    std::string piece;
    EncodeFrame(frame, piece);
    lock.lock();
    slot.piece = std::move(piece);
    slot.coded = true;
  } else {
    workReady_.notify_one();
  }
  WriteInOrder(lock, 0);
}

void GifRecorder::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [this] { return stopping_ || assigned_ < produced_; });
    if (assigned_ == produced_) return;  // stopping, nothing left
    const int frame = assigned_++;
    lock.unlock();
    std::string piece;
    EncodeFrame(frame, piece);
    lock.lock();
    Slot& slot = ring_[static_cast<std::size_t>(frame) % ring_.size()];
    slot.piece = std::move(piece);
    slot.coded = true;
    pieceReady_.notify_all();
  }
}

void GifRecorder::EncodeFrame(int frame, std::string& piece) {
  const std::size_t slots = ring_.size();
  const IndexedScreen& current = ring_[static_cast<std::size_t>(frame) % slots].screen;
  const IndexedScreen* previous = frame == 0 ? nullptr : &ring_[static_cast<std::size_t>(frame - 1) % slots].screen;
  // Nothing may leave a worker: the frame is marked coded whatever happens,
  // or the program would wait for it for good.
  try {
    AppendGifFrame(colours_, previous, current, piece);
  } catch (const std::bad_alloc&) {
    piece.clear();
    const std::lock_guard lock(mutex_);
    NoteCodingError("out of memory");
  } catch (const std::exception& e) {
    piece.clear();
    const std::lock_guard lock(mutex_);
    NoteCodingError(e.what());
  }
}

void GifRecorder::NoteCodingError(const char* what) {
  if (codingError_[0] == '\0') std::snprintf(codingError_.data(), codingError_.size(), "%s", what);
}

void GifRecorder::WriteInOrder(std::unique_lock<std::mutex>& lock, int until) {
  for (;;) {
    Slot& slot = ring_[static_cast<std::size_t>(written_) % ring_.size()];
    if (written_ >= produced_ || !slot.coded) {
      if (written_ >= until || written_ >= produced_) return;
      pieceReady_.wait(lock);
      continue;
    }
    std::string piece = std::move(slot.piece);
    slot.coded = false;
    const int written = ++written_;
    lock.unlock();
    Write(piece);
    Progress(written);
    lock.lock();
  }
}

void GifRecorder::Write(const std::string& bytes) {
  if (writeFailed_ || bytes.empty()) return;
  // No error: a stop signal cut the write short, and the run ends.
  writeFailed_ = !file_.Write(bytes.data(), bytes.size(), writeError_);
}

int GifRecorder::FramesWritten() const {
  std::lock_guard lock(mutex_);
  return written_;
}

void GifRecorder::Finish(bool completed) {
  if (!completed) {
    StopWorkers();
    file_.Abandon();
    return;
  }
  {
    std::unique_lock lock(mutex_);
    WriteInOrder(lock, produced_);
  }
  StopWorkers();
  if (produced_ == 0) {
    writeError_ = CannotWrite(file_.path(), "no frame was drawn");
    writeFailed_ = true;
  }
  Write(std::string(1, kGifTrailer));
  const std::string failure = writeError_.empty() ? std::string(codingError_.data()) : writeError_;
  std::string error;
  if (writeFailed_ || !failure.empty()) {
    if (!failure.empty()) Fail(failure);
    file_.Abandon();
  } else if (!file_.Commit(error)) {
    Fail(error);
  }
}

void GifRecorder::StopWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  for (Thread& worker : workers_) {
    const std::string failure = worker.Join();
    if (!failure.empty()) NoteCodingError(failure.c_str());
  }
}

}  // namespace cloudplane
