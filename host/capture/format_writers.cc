#include "host/capture/format_writers.h"

#include "host/capture/gif/gif_recorder.h"
#include "host/capture/pictures/picture_recorder.h"
#include "host/capture/pictures/remaster_recorder.h"
#include "host/capture/raw_recorder.h"
#include "host/capture/video/video_writer.h"
#include "host/capture/webp/webp_writer.h"
#include "screen/remaster_view.h"

namespace cloudplane {
namespace {

constexpr FormatWriter kWriters[] = {
    {.format = RecordFormat::kGif, .frames = OpenGifRecorder},
    {.format = RecordFormat::kWebp, .pictures = OpenWebpWriter},
    {.format = RecordFormat::kAvif, .pictures = OpenAvifWriter},
    {.format = RecordFormat::kMp4, .pictures = OpenVideoWriter},
    {.format = RecordFormat::kWebm, .pictures = OpenVideoWriter},
    {.format = RecordFormat::kMkv, .pictures = OpenVideoWriter},
    {.format = RecordFormat::kRaw, .frames = OpenRawRecorder},
};

const FormatWriter* WriterOf(const RecordingRequest& request) {
  for (const FormatWriter& writer : kWriters) {
    if (request.format != nullptr && writer.format == request.format->id) return &writer;
  }
  return nullptr;
}

}  // namespace

std::span<const FormatWriter> FormatWriters() { return kWriters; }

std::unique_ptr<Recorder> OpenRecorder(const RecordingRequest& request, std::string& error) {
  const FormatWriter* writer = WriterOf(request);
  if (writer == nullptr) {
    error = "this build has no writer for " + request.path;
    return nullptr;
  }
  if (writer->frames != nullptr) return writer->frames(request, error);
  const EncoderSettings& settings = request.settings;
  if (request.view == ViewKind::kRemaster) {
    const RemasterView view = RemasterViewFor(request.width, request.height, request.style);
    auto remastered = std::make_unique<RemasterRecorder>(view, request.seed, settings.threads, request.refreshRate,
                                                         request.outputRate);
    if (!remastered->Open(request.format->id, request.path, settings, error)) return nullptr;
    return remastered;
  }
  auto pictures =
      std::make_unique<PictureRecorder>(request.width, request.height, request.refreshRate, request.outputRate,
                                        request.scaling);
  if (!pictures->Open(request.format->id, request.path, settings, error)) return nullptr;
  return pictures;
}

std::unique_ptr<PictureWriter> OpenPictureWriter(const RecordingRequest& request, std::string& error) {
  const FormatWriter* writer = WriterOf(request);
  if (writer == nullptr || writer->pictures == nullptr) {
    error = "cannot record " + request.path + " as pictures";
    return nullptr;
  }
  return writer->pictures(request, error);
}

}  // namespace cloudplane
