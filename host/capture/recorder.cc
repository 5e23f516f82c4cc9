#include "host/capture/recorder.h"

#include "host/capture/gif/gif_recorder.h"
#include "host/capture/pictures/picture_recorder.h"
#include "host/capture/pictures/remaster_recorder.h"
#include "host/capture/raw_recorder.h"
#include "screen/remaster_view.h"

namespace cloudplane {

std::unique_ptr<Recorder> OpenRecorder(const Options& options, int threads, std::string& error) {
  const std::string& path = options.record;
  switch (options.recordFormat) {
    case RecordFormat::kGif: {
      auto gif = std::make_unique<GifRecorder>(
          threads, options.gifAllFrames ? GifTiming::kEveryFrame : GifTiming::kRealTime, RefreshRateOf(options));
      if (!gif->Open(path, error)) return nullptr;
      return gif;
    }
    case RecordFormat::kRaw: {
      auto raw = std::make_unique<RawRecorder>();
      if (!raw->Open(path, error)) return nullptr;
      return raw;
    }
    case RecordFormat::kWebp:
    case RecordFormat::kMp4:
    case RecordFormat::kWebm:
    case RecordFormat::kMkv: {
      std::optional<Rate> output;
      if (options.outputFps) output = RateOf(*options.outputFps);
      const EncoderSettings settings{options.quality, threads};
      if (options.view == ViewKind::kRemaster) {
        const RemasterView view = RemasterViewFor(options.recordWidth, options.recordHeight, options.Style());
        auto remastered =
            std::make_unique<RemasterRecorder>(view, options.seed, threads, RefreshRateOf(options), output);
        if (!remastered->Open(options.recordFormat, path, settings, error)) return nullptr;
        return remastered;
      }
      auto pictures =
          std::make_unique<PictureRecorder>(options.recordWidth, options.recordHeight, RefreshRateOf(options), output);
      if (!pictures->Open(options.recordFormat, path, settings, error)) return nullptr;
      return pictures;
    }
    case RecordFormat::kNone:
      break;
  }
  return nullptr;
}

}  // namespace cloudplane
