// VideoWriter: a PictureWriter (picture_writer.h) for .mp4, .webm and .mkv
// through the video module (video_module.h), which Open() loads on first
// use; a run that records no video never loads it or FFmpeg.
#pragma once

#include <string>

#include "host/capture/atomic_file.h"
#include "host/capture/pictures/byte_sink.h"
#include "host/capture/pictures/picture_writer.h"
#include "host/capture/video/video_module.h"

namespace cloudplane {

class VideoWriter final : public PictureWriter {
 public:
  VideoWriter() = default;
  ~VideoWriter() override;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  bool Open(VideoCodec codec, const std::string& path, const PictureFormat& picture, const EncoderSettings& settings,
            std::string& error);
  bool Add(const std::uint32_t* xrgb, std::int64_t tick) override;
  bool Commit(std::int64_t endTick, std::string& error) override;
  void Abandon() override;
  const std::string& Error() const override { return error_; }

 private:
  // The module's reason, or the file's own when a write failed.
  void Failed(const char* reason);
  void Close();

  AtomicFile file_;
  FileSink sink_;
  const VideoModuleApi* api_ = nullptr;
  void* video_ = nullptr;
  std::string error_;
};

}  // namespace cloudplane
