#include "host/capture/recorder.h"

#include "host/capture/gif/gif_recorder.h"
#include "host/capture/raw_recorder.h"

namespace cloudplane {

std::unique_ptr<Recorder> OpenRecorder(RecordFormat format, const std::string& path, int threads, std::string& error) {
  std::unique_ptr<Recorder> recorder;
  switch (format) {
    case RecordFormat::kGif: {
      auto gif = std::make_unique<GifRecorder>(threads);
      if (!gif->Open(path, error)) return nullptr;
      recorder = std::move(gif);
      break;
    }
    case RecordFormat::kRaw: {
      auto raw = std::make_unique<RawRecorder>();
      if (!raw->Open(path, error)) return nullptr;
      recorder = std::move(raw);
      break;
    }
    case RecordFormat::kNone:
      break;
  }
  return recorder;
}

}  // namespace cloudplane
