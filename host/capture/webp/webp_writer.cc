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
constexpr std::size_t kMemoryBudget = std::size_t{1} << 30;
constexpr std::size_t kWaitingBytesPerPixel = 5;
constexpr std::size_t kWorkingBytesPerPixel = 16;

}  // namespace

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
  return true;
}

bool WebpWriter::Add(const std::uint32_t* xrgb, std::int64_t tick) {
  const int width = format_.width;
  const int height = format_.height;
  const auto stride = static_cast<std::size_t>(width);
  Rect rect{0, 0, width, height};
  if (!frames_.empty()) {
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
  const std::size_t index = frames_.size();
  Frame& frame = frames_.emplace_back();
  lock.unlock();
  frame.tick = tick;
  frame.rect = rect;
  // Picture 1 is the first probe; each later picture follows the probe at
  // least kProbeEvery before it (long coded, so nobody waits for it).
  frame.probe = index % kProbeEvery == 1;
  frame.guide = index > kProbeEvery ? (index - kProbeEvery - 1) / kProbeEvery * kProbeEvery + 1 : 1;
  if (rect.width > 0) {
    const auto count = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
    frame.pixels.resize(count);
    frame.unchanged.resize(frames_.size() > 1 ? count : 0);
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
  return failure_.empty();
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
      const Frame& guide = frames_[frame.guide];
      frameDone_.wait(lock, [&guide] { return guide.done; });
      blendWay = guide.blend;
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
  frame.done = true;
  if (!problem.empty()) NoteError("cannot record " + file_.path() + ": " + problem);
}

void WebpWriter::EncodeKeepingErrors(Frame& frame) {
  // Nothing may leave a worker: the frame counts as done whatever happens,
  // or the program would wait for it for good.
  try {
    EncodeFrame(frame);
  } catch (const std::bad_alloc&) {
    const std::lock_guard lock(mutex_);
    frame.done = true;
    NoteError("out of memory");
  } catch (const std::exception& e) {
    const std::lock_guard lock(mutex_);
    frame.done = true;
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
    Frame& frame = frames_[taken_++];
    lock.unlock();
    EncodeKeepingErrors(frame);
    lock.lock();
    ++finished_;
    frameDone_.notify_all();
  }
}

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
  if (failure_.empty() && frames_.empty()) failure_ = CannotWrite(file_.path(), "no frame was drawn");
  if (failure_.empty()) {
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
