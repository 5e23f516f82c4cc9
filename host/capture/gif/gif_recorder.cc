#include "host/capture/gif/gif_recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace cloudplane {
namespace {

// Slots per worker: enough that workers rarely wait for the program or
// for the writer; 32 slots hold about 2 MB of bare screens.
constexpr int kSlotsPerWorker = 2;
constexpr int kMaxSlots = 32;
constexpr int kMinSlots = 4;
// What the slots and the workers' coding may take at once: a worker holds
// about six copies of the changed rectangle while it codes an image.
constexpr std::size_t kMemoryBudget = std::size_t{1} << 30;
constexpr std::size_t kWorkerCopies = 6;

int WorkersFor(int threads, std::size_t pixels) {
  if (threads <= 1) return 0;
  const auto fit = static_cast<int>(kMemoryBudget / 2 / (kWorkerCopies * pixels));
  return std::clamp(fit, 0, threads);
}

}  // namespace

GifRecorder::GifRecorder(int threads, GifTiming timing, Rate refreshRate, int width, int height)
    : timing_(timing),
      refreshRate_(refreshRate),
      scaled_(width, height),
      workers_(static_cast<std::size_t>(WorkersFor(threads, scaled_.Pixels()))) {
  const int workers = static_cast<int>(workers_.size());
  const auto fit = static_cast<int>(kMemoryBudget / 2 / scaled_.Pixels());
  ring_.resize(
      static_cast<std::size_t>(std::clamp(std::min(workers * kSlotsPerWorker + 3, fit), kMinSlots, kMaxSlots)));
  for (Slot& slot : ring_) slot.screen.resize(scaled_.Pixels());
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

std::unique_ptr<Recorder> OpenGifRecorder(const RecordingRequest& request, std::string& error) {
  auto gif = std::make_unique<GifRecorder>(request.settings.threads,
                                           request.gifAllFrames ? GifTiming::kEveryFrame : GifTiming::kRealTime,
                                           request.refreshRate, request.width, request.height);
  if (!gif->Open(request.path, error)) return nullptr;
  return gif;
}

int GifRecorder::DelayOf(int frame, int next) const {
  if (timing_ == GifTiming::kEveryFrame) return kGifMinimumDelay;
  const std::int64_t delay = RoundedTime(next, refreshRate_, 100) - RoundedTime(frame, refreshRate_, 100);
  return static_cast<int>(std::clamp<std::int64_t>(delay, kGifMinimumDelay, 0xFFFF));
}

void GifRecorder::OnFrame(const ShownFrame& frame) {
  if (!frame.IsNew()) return;
  const VirtualPc& pc = frame.Pc();
  framesShown_ = frame.FramesShown();
  const int index = framesShown_ - 1;
  if (index == 0) {
    // One colour table for the whole recording: the DAC as the first frame
    // shows it (the program loads its palette once, before drawing).
    colours_ = GifColoursFor(ExpandDac(pc.Dac()));
    try {
      Write(GifHeader(colours_, scaled_.Width(), scaled_.Height()));
    } catch (const std::bad_alloc&) {
      const std::lock_guard lock(mutex_);
      NoteCodingError("out of memory");
    }
  }
  if (timing_ == GifTiming::kEveryFrame || index % 2 == 0) {
    Keep(pc.Video().data(), index);
    lastPending_ = false;
  } else {
    std::memcpy(last_.data(), pc.Video().data(), last_.size());
    lastPending_ = true;
  }
  Progress(index + 1);
}

void GifRecorder::Keep(const std::uint8_t* screen, int frame) {
  const int kept = produced_;
  const int slots = static_cast<int>(ring_.size());
  std::unique_lock lock(mutex_);
  // Screen i's slot last held screen i - slots, which images i - slots and
  // i - slots + 1 read: both must be written (so coded) first.
  WriteInOrder(lock, kept - slots + 2);
  Slot& slot = ring_[static_cast<std::size_t>(kept % slots)];
  scaled_.Scale(screen, slot.screen.data());
  slot.frame = frame;
  slot.coded = false;
  ++produced_;
  if (workers_.empty()) {
    lock.unlock();
    GifImage image;
    EncodeImage(kept, image);
    lock.lock();
    slot.image = std::move(image);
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
    const int kept = assigned_++;
    lock.unlock();
    GifImage image;
    EncodeImage(kept, image);
    lock.lock();
    Slot& slot = ring_[static_cast<std::size_t>(kept) % ring_.size()];
    slot.image = std::move(image);
    slot.coded = true;
    pieceReady_.notify_all();
  }
}

void GifRecorder::EncodeImage(int kept, GifImage& image) {
  const std::size_t slots = ring_.size();
  const IndexedPicture current{ring_[static_cast<std::size_t>(kept) % slots].screen.data(), scaled_.Width(),
                               scaled_.Height()};
  const IndexedPicture before{kept == 0 ? nullptr : ring_[static_cast<std::size_t>(kept - 1) % slots].screen.data(),
                              scaled_.Width(), scaled_.Height()};
  const IndexedPicture* previous = kept == 0 ? nullptr : &before;
  // Nothing may leave a worker: the image is marked coded whatever happens,
  // or the program would wait for it for good.
  try {
    image = CodeGifImage(colours_, previous, current);
  } catch (const std::bad_alloc&) {
    image = GifImage{};
    const std::lock_guard lock(mutex_);
    NoteCodingError("out of memory");
  } catch (const std::exception& e) {
    image = GifImage{};
    const std::lock_guard lock(mutex_);
    NoteCodingError(e.what());
  }
}

void GifRecorder::NoteCodingError(const char* what) {
  if (codingError_[0] == '\0') std::snprintf(codingError_.data(), codingError_.size(), "%s", what);
}

void GifRecorder::WriteInOrder(std::unique_lock<std::mutex>& lock, int until) {
  for (;;) {
    const std::size_t slots = ring_.size();
    Slot& slot = ring_[static_cast<std::size_t>(written_) % slots];
    // An image is written once it is coded and its delay is known: the next
    // kept screen is in, or the run has ended.
    const bool delayKnown = written_ + 1 < produced_ || endFrame_ >= 0;
    if (written_ >= produced_ || !slot.coded || !delayKnown) {
      if (written_ >= until || written_ >= produced_) return;
      if (slot.coded && !delayKnown) return;  // only the end can tell
      pieceReady_.wait(lock);
      continue;
    }
    const int next = written_ + 1 < produced_ ? ring_[static_cast<std::size_t>(written_ + 1) % slots].frame : endFrame_;
    std::string piece = GifControl(DelayOf(slot.frame, next), slot.image.transparent);
    piece += slot.image.bytes;
    slot.image = GifImage{};
    slot.coded = false;
    ++written_;
    lock.unlock();
    Write(piece);
    lock.lock();
  }
}

void GifRecorder::Write(const std::string& bytes) {
  if (writeFailed_ || bytes.empty()) return;
  // No error: a stop signal cut the write short, and the run ends.
  writeFailed_ = !file_.Write(bytes.data(), bytes.size(), writeError_);
}

int GifRecorder::FramesWritten() const { return framesShown_; }

void GifRecorder::Finish(bool completed) {
  if (!completed) {
    StopWorkers();
    file_.Abandon();
    return;
  }
  // The last frame shown belongs in the recording even when it falls
  // between two kept ones.
  if (lastPending_) Keep(last_.data(), framesShown_ - 1);
  {
    std::unique_lock lock(mutex_);
    endFrame_ = framesShown_;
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
