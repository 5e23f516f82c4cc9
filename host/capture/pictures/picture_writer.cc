#include "host/capture/pictures/picture_writer.h"

#include "host/capture/webp/webp_writer.h"
#include "host/platform/atomic_file.h"
#if CLOUDPLANE_VIDEO
#include "host/capture/video/video_writer.h"
#endif

namespace cloudplane {

std::unique_ptr<PictureWriter> OpenPictureWriter(RecordFormat format, const std::string& path,
                                                 const PictureFormat& picture, const EncoderSettings& settings,
                                                 std::string& error) {
  if (format == RecordFormat::kWebp) {
    auto webp = std::make_unique<WebpWriter>();
    if (!webp->Open(path, picture, settings, error)) return nullptr;
    return webp;
  }
#if CLOUDPLANE_VIDEO
  const VideoCodec codec = format == RecordFormat::kWebm  ? VideoCodec::kAv1
                           : format == RecordFormat::kMkv ? VideoCodec::kFfv1
                                                          : VideoCodec::kH264;
  if (IsVideo(format)) {
    auto video = std::make_unique<VideoWriter>();
    if (!video->Open(codec, path, picture, settings, error)) return nullptr;
    return video;
  }
#endif
  error = kNoVideoFiles;
  return nullptr;
}

std::string FinishPictures(PictureWriter& writer, const std::string& path, bool completed, int framesShown,
                           std::int64_t endTick) {
  if (!completed) {
    writer.Abandon();
    return {};
  }
  if (framesShown == 0) {
    writer.Abandon();
    return CannotWrite(path, "no frame was drawn");
  }
  std::string error;
  if (writer.Commit(endTick, error)) return {};
  return error;
}

}  // namespace cloudplane
