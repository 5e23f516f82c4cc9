#include "host/capture/video/video_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>

#include "host/capture/pictures/byte_sink.h"
#include "host/platform/allocator.h"
#include "host/platform/signals.h"

namespace cloudplane {
namespace {

constexpr std::size_t kReasonSize = 512;
// Converted pictures held for the encoder at once: as many as fit in this
// (at least two, at most kVideoMaxSlots), so that neither thread waits for
// the other when one of them is held up a moment (an encoder's hundreds of
// threads crowd the processors).
constexpr std::size_t kSlotBytes = std::size_t{64} << 20;
// What the encoder's own pictures in flight may take, about: large pictures
// are coded with fewer held ahead, so a recording's memory is bounded by its
// picture's size rather than by the machine's processors.
constexpr std::int64_t kEncoderBudgetBytes = std::int64_t{600} << 20;
// The allocator's pools the encoder's threads share: SVT-AV1 starts dozens,
// and with a pool each the memory they free is never reused by the others
// (a default .webm peaked at 657 MB with them, 472 MB with two; no slower).
constexpr int kAllocatorPools = 2;
// How often a wait of the program's thread looks for a stop signal.
constexpr auto kStopCheck = std::chrono::milliseconds(5);

}  // namespace

struct VideoWriter::Encoding {
  const VideoModuleApi* api = nullptr;
  void* video = nullptr;  // the module's; closed by the thread
  std::size_t slots = 2;

  std::mutex mutex;
  std::condition_variable changed;
  std::array<std::int64_t, kVideoMaxSlots> ticks{};
  std::size_t added = 0;  // pictures handed over
  std::size_t taken = 0;  // pictures the module has been given
  bool finishing = false;
  std::int64_t endTick = 0;
  bool done = false;       // the file is finished (or has failed), the module closed
  bool abandoned = false;  // the writer has let go: nothing more to do
  bool failed = false;
  std::array<char, kReasonSize> failure{};  // the module's first reason (no allocation on the thread)

  // The file, reached only through the sink and only under its lock; null
  // once the writer has cut the module off.
  std::mutex fileMutex;
  AtomicFile* file = nullptr;
  int writeFailure = 0;  // the errno of the first failed write
};

namespace {

using Encoding = VideoWriter::Encoding;

int WriteToFile(void* context, const std::uint8_t* bytes, std::size_t size) {
  auto& encoding = *static_cast<Encoding*>(context);
  const std::lock_guard lock(encoding.fileMutex);
  if (encoding.file == nullptr) return EINTR;
  if (encoding.writeFailure == 0 && size > 0) encoding.writeFailure = encoding.file->WriteReason(bytes, size);
  return encoding.writeFailure;
}

std::int64_t SeekInFile(void* context, std::int64_t offset, int whence) {
  auto& encoding = *static_cast<Encoding*>(context);
  const std::lock_guard lock(encoding.fileMutex);
  if (encoding.file == nullptr) return -EINTR;
  if (encoding.writeFailure != 0) return -encoding.writeFailure;
  return encoding.file->Seek(offset, whence);
}

// Keeps the first reason the recording failed for.
void NoteFailure(Encoding& encoding, const char* reason) {
  if (encoding.failed) return;
  encoding.failed = true;
  std::snprintf(encoding.failure.data(), encoding.failure.size(), "%s", reason[0] != '\0' ? reason : "unknown failure");
}

// Waits under `lock` until `ready()`; false when a stop signal came first.
template <typename Ready>
bool WaitUnlessStopped(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Ready ready) {
  while (!ready()) {
    if (StopSignal() != 0) return false;
    changed.wait_for(lock, kStopCheck);
  }
  return true;
}

// The thread's work: each picture to the module in turn, then the end of
// the file, then the module closed (an abandoned recording skips to that).
void Encode(Encoding& encoding) {
  std::unique_lock lock(encoding.mutex);
  std::array<char, kReasonSize> text{};
  for (;;) {
    encoding.changed.wait(lock,
                          [&] { return encoding.abandoned || encoding.taken < encoding.added || encoding.finishing; });
    if (encoding.abandoned) break;
    if (encoding.taken < encoding.added) {
      const std::size_t slot = encoding.taken % encoding.slots;
      const std::int64_t tick = encoding.ticks[slot];
      // A failed recording's pictures are only counted.
      const bool skip = encoding.failed;
      lock.unlock();
      text[0] = '\0';
      const int result =
          skip ? 0 : encoding.api->add(encoding.video, static_cast<std::int32_t>(slot), tick, text.data(), text.size());
      lock.lock();
      if (result != 0) NoteFailure(encoding, text.data());
      ++encoding.taken;
      encoding.changed.notify_all();
      continue;
    }
    // Finishing, with every picture given.
    const std::int64_t endTick = encoding.endTick;
    const bool skip = encoding.failed;
    lock.unlock();
    text[0] = '\0';
    const int result = skip ? 0 : encoding.api->finish(encoding.video, endTick, text.data(), text.size());
    encoding.api->close(encoding.video);
    encoding.video = nullptr;
    lock.lock();
    if (result != 0) NoteFailure(encoding, text.data());
    encoding.done = true;
    encoding.changed.notify_all();
    return;
  }
  lock.unlock();
  encoding.api->close(encoding.video);
  encoding.video = nullptr;
}

// Encode, with what it throws (out of memory in the module) ending the
// recording as a failure: nothing may leave the thread, and the program may
// be waiting for a slot or for the end.
void EncodeKeepingFailures(Encoding& encoding) {
  const char* reason = nullptr;
  try {
    Encode(encoding);
    return;
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
  } catch (const std::exception& e) {
    reason = e.what();
  }
  if (encoding.video != nullptr) encoding.api->close(encoding.video);
  encoding.video = nullptr;
  const std::lock_guard lock(encoding.mutex);
  NoteFailure(encoding, reason);
  encoding.done = true;
  encoding.changed.notify_all();
}

}  // namespace

VideoWriter::~VideoWriter() { Abandon(); }

bool VideoWriter::Open(const ModuleName& module, const VideoSettings& base, const std::string& path,
                       const PictureFormat& picture, const EncoderSettings& settings, std::string& error) {
  std::string reason;
  const auto* api = LoadModule<VideoModuleApi>(module, reason);
  if (api == nullptr) {
    error = "cannot record " + std::string(module.name == kAvifModule.name ? "AVIF" : "video") + ": " + reason;
    return false;
  }
  ShareAllocatorPools(kAllocatorPools);
  auto encoding = std::make_shared<Encoding>();
  encoding->api = api;
  // The thread first, so that a system that refuses it sees no file. It
  // waits for the module to be opened (or abandoned).
  if (!thread_.Start([encoding] { EncodeKeepingFailures(*encoding); }, kThreadStackBytes, error)) return false;
  encoding_ = encoding;
  if (!file_.Open(path, error)) {
    Abandon();
    return false;
  }
  encoding->file = &file_;
  VideoSettings video = base;
  video.input = picture.bits == PictureBits::kXrgb10 ? VideoInput::kXrgb10 : VideoInput::kXrgb8;
  video.seekable = file_.Seek(0, SEEK_CUR) >= 0 ? 1 : 0;
  video.maxPictures = picture.maxPictures;
  video.memoryBudget = kEncoderBudgetBytes;
  video.width = picture.width;
  video.height = picture.height;
  video.tickNumerator = picture.tickNumerator;
  video.tickDenominator = picture.tickDenominator;
  video.quality = settings.quality;
  video.threads = settings.threads;
  const std::size_t pictureBytes =
      std::size_t{4} * static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  encoding->slots = std::clamp<std::size_t>(kSlotBytes / std::max<std::size_t>(pictureBytes, 1), 2, kVideoMaxSlots);
  video.slots = static_cast<std::int32_t>(encoding->slots);
  video.output = ByteSink{encoding.get(), WriteToFile, SeekInFile};
  std::array<char, kReasonSize> text{};
  // The module copies the settings; it keeps no pointer to them. Nothing
  // reaches the thread before the first picture, so it may be set here.
  // cppcheck-suppress danglingLifetime
  encoding->video = encoding->api->open(&video, text.data(), text.size());
  // cppcheck-suppress danglingLifetime
  if (encoding->video == nullptr) {
    error = encoding->writeFailure != 0 ? CannotWrite(path, std::strerror(encoding->writeFailure))
                                        : "cannot record " + path + ": " + ModuleReason(text.data());
    Abandon();
    return false;
  }
  return true;
}

bool VideoWriter::Add(const std::uint32_t* xrgb, std::int64_t tick) {
  if (!encoding_) return false;
  Encoding& encoding = *encoding_;
  std::unique_lock lock(encoding.mutex);
  // A slot the module has done with, unless it has failed.
  if (!WaitUnlessStopped(lock, encoding.changed,
                         [&] { return encoding.added - encoding.taken < encoding.slots || encoding.failed; })) {
    return false;
  }
  if (encoding.failed) return false;
  const std::size_t slot = encoding.added % encoding.slots;
  lock.unlock();
  // Converted here, on the thread that drew the picture (where it is still
  // in the cache); the thread leaves this slot alone until it is handed
  // over below.
  std::array<char, kReasonSize> text{};
  const bool converted =
      encoding.api->convert(encoding.video, static_cast<std::int32_t>(slot), xrgb, text.data(), text.size()) == 0;
  lock.lock();
  if (!converted) {
    NoteFailure(encoding, text.data());
    return false;
  }
  encoding.ticks[slot] = tick;
  ++encoding.added;
  encoding.changed.notify_all();
  return true;
}

void VideoWriter::Commit(std::int64_t endTick) {
  if (!encoding_) return;
  Encoding& encoding = *encoding_;
  {
    std::unique_lock lock(encoding.mutex);
    encoding.finishing = true;
    encoding.endTick = endTick;
    encoding.changed.notify_all();
    if (!WaitUnlessStopped(lock, encoding.changed, [&] { return encoding.done; })) {
      // The run ends for the signal: no file and no line.
      lock.unlock();
      Abandon();
      return;
    }
  }
  thread_.Join();
  const int writeFailure = encoding.writeFailure;
  std::string problem;
  if (writeFailure != 0) {
    problem = CannotWrite(file_.path(), std::strerror(writeFailure));
  } else if (encoding.failed) {
    problem = "cannot record " + file_.path() + ": " + encoding.failure.data();
  }
  encoding_.reset();
  if (problem.empty() && file_.Commit(problem)) return;
  file_.Abandon();
  // A stop signal that cut a write short (EINTR) leaves no line.
  if (writeFailure != EINTR) Fail(problem);
}

void VideoWriter::Abandon() {
  if (encoding_) {
    {
      // No write is under way once this lock is held, and none follows.
      const std::lock_guard lock(encoding_->fileMutex);
      encoding_->file = nullptr;
    }
    {
      const std::lock_guard lock(encoding_->mutex);
      encoding_->abandoned = true;
    }
    encoding_->changed.notify_all();
    thread_.Detach();
    encoding_.reset();
  }
  file_.Abandon();
}

std::unique_ptr<PictureWriter> OpenVideoWriter(const RecordingRequest& request, std::string& error) {
  // Each video format's codec and container.
  const RecordFormat format = request.format->id;
  VideoSettings video;
  video.container = format == RecordFormat::kWebm  ? VideoContainer::kWebm
                    : format == RecordFormat::kMkv ? VideoContainer::kMatroska
                                                   : VideoContainer::kMp4;
  const std::string_view codec = request.Codec().name;
  video.codec = codec == "av1" ? VideoCodec::kAv1 : codec == "ffv1" ? VideoCodec::kFfv1 : VideoCodec::kH264;
  auto writer = std::make_unique<VideoWriter>();
  if (!writer->Open(kVideoModule, video, request.path, request.Pictures(), request.settings, error)) return nullptr;
  return writer;
}

std::unique_ptr<PictureWriter> OpenAvifWriter(const RecordingRequest& request, std::string& error) {
  auto writer = std::make_unique<VideoWriter>();
  if (!writer->Open(kAvifModule, VideoSettings{}, request.path, request.Pictures(), request.settings, error)) {
    return nullptr;
  }
  return writer;
}

}  // namespace cloudplane
