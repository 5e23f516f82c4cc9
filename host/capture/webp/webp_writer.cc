#include "host/capture/webp/webp_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

namespace cloudplane {
namespace {

constexpr std::size_t kReasonSize = 512;
constexpr std::uint32_t kOpaque = 0xFF000000u;
// What the pictures waiting for a worker and the workers' own copies may
// take: a waiting picture holds 5 bytes a pixel (its pixels and their
// unchanged marks), a worker about 16 while libwebp codes one.
constexpr std::size_t kMemoryBudget = std::size_t{512} << 20;
constexpr std::size_t kWaitingBytesPerPixel = 5;
constexpr std::size_t kWorkingBytesPerPixel = 16;

}  // namespace

// Workers hold references into frames_, so they are joined before the frames are released.
WebpWriter::~WebpWriter() {
  StopWorkers();
  ReleaseFrames();
}

bool WebpWriter::Open(const std::string& path, const PictureFormat& picture, const EncoderSettings& settings,
                      std::string& error) {
  std::string reason;
  api_ = LoadModule<WebpModuleApi>(kWebpModule, reason);
  if (api_ == nullptr) {
    error = "cannot record WebP: " + reason;
    return false;
  }
  format_ = picture;
  previous_.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);
  const std::size_t pixels = std::max<std::size_t>(previous_.size(), 1);
  const auto fitWorkers = static_cast<int>(kMemoryBudget / 2 / (kWorkingBytesPerPixel * pixels));
  const int workers = settings.threads > 1 ? std::clamp(fitWorkers, 0, settings.threads) : 0;
  const std::size_t fitWaiting = kMemoryBudget / 2 / (kWaitingBytesPerPixel * pixels);
  maxPending_ = std::clamp<std::size_t>(fitWaiting, 2, std::max<std::size_t>(2, 4 * static_cast<std::size_t>(workers)));
  // The workers first, so that a system that refuses them sees no file.
  workers_.resize(static_cast<std::size_t>(workers));
  for (Thread& worker : workers_) {
    if (!worker.Start([this] { Work(); }, kThreadStackBytes, error)) {
      StopWorkers();
      return false;
    }
  }
  if (!file_.Open(path, error)) {
    StopWorkers();
    return false;
  }
  sink_.file = &file_;
  streaming_ = file_.Seek(0, SEEK_CUR) >= 0;
  return true;
}

bool WebpWriter::Add(const std::uint32_t* xrgb, std::int64_t tick) {
  const int width = format_.width;
  const int height = format_.height;
  const auto stride = static_cast<std::size_t>(width);
  Rect rect{0, 0, width, height};
  if (base_ + frames_.size() > 0) {
    // The rectangle of the pixels that changed.
    int top = 0;
    auto rowDiffers = [&](int y) {
      return std::memcmp(previous_.data() + static_cast<std::size_t>(y) * stride,
                         xrgb + static_cast<std::size_t>(y) * stride, stride * sizeof *xrgb) != 0;
    };
    while (top < height && !rowDiffers(top)) ++top;
    if (top == height) {
      rect = Rect{};
    } else {
      int bottom = height - 1;
      while (!rowDiffers(bottom)) --bottom;
      int left = width;
      int right = -1;
      for (int y = top; y <= bottom; ++y) {
        const std::uint32_t* a = previous_.data() + static_cast<std::size_t>(y) * stride;
        const std::uint32_t* b = xrgb + static_cast<std::size_t>(y) * stride;
        int x = 0;
        while (x < left && a[x] == b[x]) ++x;
        left = std::min(left, x);
        x = width - 1;
        while (x > right && a[x] == b[x]) --x;
        right = std::max(right, x);
      }
      left &= ~1;
      top &= ~1;
      rect = Rect{left, top, right - left + 1, bottom - top + 1};
    }
  }
  std::unique_lock lock(mutex_);
  if (!failure_.empty()) return false;
  frameDone_.wait(lock, [this] { return queued_ - finished_ < maxPending_ || !failure_.empty(); });
  const std::size_t index = base_ + frames_.size();
  Frame& frame = frames_.emplace_back();
  frame.index = index;
  // Picture 1 is the first probe; each later picture follows the probe at
  // least kProbeEvery before it (long coded, so nobody waits for it).
  frame.probe = index % kProbeEvery == 1;
  frame.guide = index > kProbeEvery ? (index - kProbeEvery - 1) / kProbeEvery * kProbeEvery + 1 : 1;
  if (frame.probe) probeChoice_.push_back(-1);
  lock.unlock();
  frame.tick = tick;
  frame.rect = rect;
  if (rect.width > 0) {
    const auto count = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
    frame.pixels.resize(count);
    frame.unchanged.resize(frame.index > 0 ? count : 0);
    for (int y = 0; y < rect.height; ++y) {
      const std::size_t from = static_cast<std::size_t>(rect.y + y) * stride + static_cast<std::size_t>(rect.x);
      const std::size_t to = static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width);
      for (int x = 0; x < rect.width; ++x) {
        const std::uint32_t now = xrgb[from + static_cast<std::size_t>(x)];
        frame.pixels[to + static_cast<std::size_t>(x)] = now | kOpaque;
        if (!frame.unchanged.empty()) {
          frame.unchanged[to + static_cast<std::size_t>(x)] = now == previous_[from + static_cast<std::size_t>(x)];
        }
      }
    }
    std::memcpy(previous_.data(), xrgb, previous_.size() * sizeof *xrgb);
  }
  if (workers_.empty()) {
    EncodeKeepingErrors(frame);
    lock.lock();
    ++queued_;
    ++taken_;
    ++finished_;
  } else {
    lock.lock();
    ++queued_;
    workReady_.notify_one();
  }
  lock.unlock();
  if (streaming_ && !WriteReady(false, 0)) return false;
  lock.lock();
  return failure_.empty();
}

bool WebpWriter::WritePiece(const WebpFrame& piece) {
  std::array<char, kReasonSize> text{};
  const ByteSink sink = SinkOver(sink_);
  const bool written = (begun_ || api_->begin(format_.width, format_.height, &sink, text.data(), text.size()) == 0) &&
                       api_->write_frame(&piece, &sink, text.data(), text.size()) == 0;
  begun_ = true;
  if (written) return true;
  const std::lock_guard lock(mutex_);
  NoteError(sink_.failure != 0 ? CannotWrite(file_.path(), std::strerror(sink_.failure))
                               : "cannot record " + file_.path() + ": " + ModuleReason(text.data()));
  return false;
}

bool WebpWriter::WriteReady(bool ending, std::int64_t endTick) {
  for (;;) {
    std::unique_lock lock(mutex_);
    if (!failure_.empty()) return false;
    // The first frame is a changed one; its duration runs to the next
    // changed frame's tick, over the unchanged ones between (each of them at
    // least a millisecond, as when they are assembled at once).
    if (frames_.empty() || !frames_.front().done) return true;
    std::size_t next = 1;
    while (next < frames_.size() && frames_[next].done && frames_[next].rect.width == 0) ++next;
    if (next < frames_.size() && !frames_[next].done) return true;
    const bool last = next == frames_.size();
    if (last && !ending) return true;
    // A single picture is a still image, assembled at Commit().
    if (last && !begun_) return true;
    std::int32_t duration = 0;
    for (std::size_t k = 0; k < next; ++k) {
      const std::int64_t following = k + 1 < frames_.size() ? frames_[k + 1].tick : endTick;
      duration += static_cast<std::int32_t>(
          std::max<std::int64_t>(1, Milliseconds(following) - Milliseconds(frames_[k].tick)));
    }
    Frame& frame = frames_.front();
    const WebpFrame piece{frame.coded.bytes, frame.coded.size, frame.rect.x, frame.rect.y, duration,
                          frame.blend ? 1 : 0};
    lock.unlock();
    const bool written = WritePiece(piece);
    lock.lock();
    api_->release(&frames_.front().coded);
    for (std::size_t k = 0; k < next; ++k) frames_.pop_front();
    base_ += next;
    if (!written) return false;
  }
}

void WebpWriter::EncodeFrame(Frame& frame) {
  std::string problem;
  if (frame.rect.width > 0) {
    std::array<char, kReasonSize> text{};
    const Rect& r = frame.rect;
    const bool blendable = !frame.unchanged.empty();
    // The way to code it: both for a probe, else its guide's choice, waited
    // for where it is not coded yet (so the file is the same on any number
    // of threads).
    bool opaqueWay = !blendable || frame.probe;
    bool blendWay = blendable;
    if (blendable && !frame.probe) {
      std::unique_lock lock(mutex_);
      const std::size_t probe = frame.guide / kProbeEvery;
      frameDone_.wait(lock, [&] { return probeChoice_[probe] >= 0; });
      blendWay = probeChoice_[probe] == 1;
      opaqueWay = !blendWay;
    }
    WebpBytes opaque{};
    if (opaqueWay && api_->encode(frame.pixels.data(), r.width, r.height, r.width, kEffort, &opaque, text.data(),
                                  text.size()) != 0) {
      problem = ModuleReason(text.data());
    }
    frame.coded = opaque;
    frame.blend = false;
    if (problem.empty() && blendWay) {
      // The same rectangle with its unchanged pixels transparent.
      std::vector<std::uint32_t>& clear = frame.pixels;
      for (std::size_t i = 0; i < clear.size(); ++i) {
        if (frame.unchanged[i] != 0) clear[i] = 0;
      }
      WebpBytes blended{};
      if (api_->encode(clear.data(), r.width, r.height, r.width, kEffort, &blended, text.data(), text.size()) != 0) {
        problem = ModuleReason(text.data());
      } else if (!opaqueWay || blended.size < opaque.size) {
        if (opaqueWay) api_->release(&frame.coded);
        frame.coded = blended;
        frame.blend = true;
      } else {
        api_->release(&blended);
      }
    }
  }
  std::vector<std::uint32_t>().swap(frame.pixels);
  std::vector<std::uint8_t>().swap(frame.unchanged);
  std::lock_guard lock(mutex_);
  MarkDone(frame);
  if (!problem.empty()) NoteError("cannot record " + file_.path() + ": " + problem);
}

void WebpWriter::MarkDone(Frame& frame) {
  frame.done = true;
  // A probe tells the pictures after it their way (an unchanged one: drawn
  // over the canvas, as the exact view's pictures are).
  if (frame.probe) probeChoice_[frame.index / kProbeEvery] = frame.rect.width == 0 || frame.blend ? 1 : 0;
}

void WebpWriter::EncodeKeepingErrors(Frame& frame) {
  // Nothing may leave a worker: the frame counts as done whatever happens,
  // or the program would wait for it for good.
  try {
    EncodeFrame(frame);
  } catch (const std::bad_alloc&) {
    const std::lock_guard lock(mutex_);
    MarkDone(frame);
    NoteError("out of memory");
  } catch (const std::exception& e) {
    const std::lock_guard lock(mutex_);
    MarkDone(frame);
    NoteError(e.what());
  }
}

void WebpWriter::NoteError(const std::string& problem) {
  if (failure_.empty()) failure_ = problem;
}

void WebpWriter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [this] { return stopping_ || taken_ < queued_; });
    if (taken_ == queued_) return;  // stopping, nothing left
    Frame& frame = frames_[taken_++ - base_];
    lock.unlock();
    EncodeKeepingErrors(frame);
    lock.lock();
    ++finished_;
    frameDone_.notify_all();
  }
}

// Adding half the divisor rounds to the nearest. With 1/60 second per tick, tick 1 gives 2060 /
// 120 = 17, tick 2 gives 33 and tick 3 gives 50.
std::int64_t WebpWriter::Milliseconds(std::int64_t tick) const {
  // tick x numerator / denominator seconds, rounded to the millisecond.
  const std::int64_t twice = 2 * tick * 1000 * format_.tickNumerator;
  return (twice + format_.tickDenominator) / (2 * format_.tickDenominator);
}

void WebpWriter::Commit(std::int64_t endTick) {
  {
    std::unique_lock lock(mutex_);
    frameDone_.wait(lock, [this] { return finished_ == queued_; });
  }
  StopWorkers();
  if (failure_.empty() && frames_.empty() && base_ == 0) failure_ = CannotWrite(file_.path(), "no frame was drawn");
  if (failure_.empty() && streaming_) WriteReady(true, endTick);
  if (failure_.empty() && begun_) {
    std::array<char, kReasonSize> text{};
    const ByteSink sink = SinkOver(sink_);
    if (api_->end(&sink, text.data(), text.size()) != 0) {
      failure_ = sink_.failure != 0 ? CannotWrite(file_.path(), std::strerror(sink_.failure))
                                    : "cannot record " + file_.path() + ": " + ModuleReason(text.data());
    }
  } else if (failure_.empty()) {
    std::vector<WebpFrame> pieces;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      const Frame& frame = frames_[i];
      const std::int64_t next = i + 1 < frames_.size() ? frames_[i + 1].tick : endTick;
      const auto duration =
          static_cast<std::int32_t>(std::max<std::int64_t>(1, Milliseconds(next) - Milliseconds(frame.tick)));
      if (frame.rect.width == 0) {
        pieces.back().durationMs += duration;
        continue;
      }
      pieces.push_back(
          WebpFrame{frame.coded.bytes, frame.coded.size, frame.rect.x, frame.rect.y, duration, frame.blend ? 1 : 0});
    }
    std::array<char, kReasonSize> text{};
    const ByteSink sink = SinkOver(sink_);
    if (api_->assemble(format_.width, format_.height, pieces.data(), static_cast<std::int32_t>(pieces.size()), &sink,
                       text.data(), text.size()) != 0) {
      failure_ = sink_.failure != 0 ? CannotWrite(file_.path(), std::strerror(sink_.failure))
                                    : "cannot record " + file_.path() + ": " + ModuleReason(text.data());
    }
  }
  ReleaseFrames();
  std::string reason;
  if (failure_.empty() && !file_.Commit(reason)) failure_ = reason;
  if (!failure_.empty() || sink_.failure != 0) {
    file_.Abandon();
    // A stop signal that cut a write short (EINTR) leaves no line.
    if (sink_.failure != EINTR) Fail(failure_);
  }
}

void WebpWriter::Abandon() {
  StopWorkers();
  ReleaseFrames();
  file_.Abandon();
}

void WebpWriter::StopWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  for (Thread& worker : workers_) {
    const std::string failure = worker.Join();
    if (!failure.empty()) {
      const std::lock_guard lock(mutex_);
      NoteError(failure);
    }
  }
  workers_.clear();
}

void WebpWriter::ReleaseFrames() {
  for (Frame& frame : frames_) {
    if (frame.coded.owner != nullptr) api_->release(&frame.coded);
  }
  frames_.clear();
}

std::unique_ptr<PictureWriter> OpenWebpWriter(const RecordingRequest& request, std::string& error) {
  auto webp = std::make_unique<WebpWriter>();
  if (!webp->Open(request.path, request.Pictures(), request.settings, error)) return nullptr;
  return webp;
}

}  // namespace cloudplane
