/*
 * Records pictures as a video file by passing them to an encoder module loaded at run time, whose
 * output comes back through a sink into a file. Open() must succeed before Add(), and Commit() or
 * Abandon() ends the recording. The first failure is kept in error_ and turns later Add() calls
 * away.
 */
#include "host/capture/video/video_writer.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "host/process/module.h"

namespace cloudplane {
namespace {

constexpr std::size_t kReasonSize = 512;

}  // namespace

VideoWriter::~VideoWriter() { Close(); }

bool VideoWriter::Open(VideoCodec codec, const std::string& path, const PictureFormat& picture,
                       const EncoderSettings& settings, std::string& error) {
  std::string reason;
  void* entry = LoadModuleEntry(kVideoModule, kVideoModuleEntry, reason);
  if (entry == nullptr) {
    error = "cannot record video: " + reason;
    return false;
  }
  // dlsym hands back a function's address as a void*.
  api_ = reinterpret_cast<VideoModuleEntry>(entry)();  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  // The file is opened before the module is, since the settings carry the sink that writes into
  // it.
  if (!file_.Open(path, error)) return false;
  sink_.file = &file_;
  VideoSettings video;
  video.codec = codec;
  video.width = picture.width;
  video.height = picture.height;
  video.tickNumerator = picture.tickNumerator;
  video.tickDenominator = picture.tickDenominator;
  video.quality = settings.quality;
  video.threads = settings.threads;
  video.output = SinkOver(sink_);
  std::array<char, kReasonSize> text{};
  // The module copies the settings; it keeps no pointer to them.
  // cppcheck-suppress danglingLifetime
  video_ = api_->open(&video, text.data(), text.size());
  // cppcheck-suppress danglingLifetime
  if (video_ == nullptr) {
    Failed(text.data());
    error = error_;
    file_.Abandon();
    return false;
  }
  return true;
}

// After one failure the module is not called again, so each later picture returns false with the
// first reason still in error_.
bool VideoWriter::Add(const std::uint32_t* xrgb, std::int64_t tick) {
  if (!error_.empty()) return false;
  std::array<char, kReasonSize> text{};
  if (api_->add(video_, xrgb, tick, text.data(), text.size()) != 0) Failed(text.data());
  return error_.empty();
}

bool VideoWriter::Commit(std::int64_t endTick, std::string& error) {
  if (error_.empty()) {
    std::array<char, kReasonSize> text{};
    if (api_->finish(video_, endTick, text.data(), text.size()) != 0) Failed(text.data());
  }
  // The module is closed before the file is committed or abandoned, so nothing can still write
  // through the sink.
  Close();
  std::string reason;
  if (error_.empty() && !file_.Commit(reason)) error_ = reason;
  // A failed write spoils the recording even when no module call reported it.
  if (!error_.empty() || sink_.failure != 0) {
    file_.Abandon();
    // A stop signal that cut a write short (EINTR) leaves no line.
    error = sink_.failure == EINTR ? std::string() : error_;
    return false;
  }
  return true;
}

void VideoWriter::Abandon() {
  Close();
  file_.Abandon();
}

// Later failures are often consequences of the first, so only the first is kept.
void VideoWriter::Failed(const char* reason) {
  if (!error_.empty()) return;
  error_ = sink_.failure != 0 ? CannotWrite(file_.path(), std::strerror(sink_.failure))
                              : "cannot record " + file_.path() + ": " + ModuleReason(reason);
}

// Clearing the handle makes a second call harmless, as when the destructor runs after Commit().
void VideoWriter::Close() {
  if (video_ != nullptr) api_->close(video_);
  video_ = nullptr;
}

}  // namespace cloudplane
