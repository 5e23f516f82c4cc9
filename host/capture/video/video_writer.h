// VideoWriter: the writer of the video formats, .mp4, .webm and .mkv, a
// PictureWriter (picture_writer.h) through the video module
// (video_module.h), which Open() loads on first use; a run that records no
// video never loads it or FFmpeg. OpenVideoWriter opens one for a
// recording, with the codec of its format, as the formats' table does
// (format_writers.h). The AVIF module has the same table: OpenAvifWriter
// writes .avif through it, and a run that records no AVIF never loads it.
//
// The encoder is fed on a thread of its own (started in Open(), before the
// file), so the program's thread never waits in it: Add() converts the
// picture into one of the module's slots (2 to kVideoMaxSlots, as many as
// fit in 64 MiB; here, where the picture is still in the cache) and hands it
// over, waiting only while every slot is still to be encoded. Every wait of the program's thread ends when a stop
// signal comes (Add() and Commit() then return false with no line). Abandon() cuts the module off from the file,
// removes the file and lets the thread end by itself: an encoder's flush and teardown (up to half a second for AV1) are
// never waited for, so a stop ends the run at once.
#pragma once

#include <memory>
#include <string>

#include "host/capture/pictures/picture_writer.h"
#include "host/capture/video/video_module.h"
#include "host/platform/atomic_file.h"
#include "host/process/thread.h"

namespace cloudplane {

class VideoWriter final : public PictureWriter {
 public:
  VideoWriter() = default;
  ~VideoWriter() override;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Through `module` (kVideoModule, or kAvifModule), with the codec and
  // container of `base`; the rest of its settings from the picture's.
  bool Open(const ModuleName& module, const VideoSettings& base, const std::string& path, const PictureFormat& picture,
            const EncoderSettings& settings, std::string& error);
  bool Add(const std::uint32_t* xrgb, std::int64_t tick) override;

  // What the writer and its thread share: kept alive by the thread after an
  // abandoned writer has let go of it.
  struct Encoding;

 protected:
  void Commit(std::int64_t endTick) override;
  void Abandon() override;

 private:
  AtomicFile file_;
  std::shared_ptr<Encoding> encoding_;
  Thread thread_;
};

std::unique_ptr<PictureWriter> OpenVideoWriter(const RecordingRequest& request, std::string& error);
// The writer of .avif: the same, through the AVIF module.
std::unique_ptr<PictureWriter> OpenAvifWriter(const RecordingRequest& request, std::string& error);

}  // namespace cloudplane
