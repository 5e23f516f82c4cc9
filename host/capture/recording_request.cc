#include "host/capture/recording_request.h"

#include "driver/demo.h"

namespace cloudplane {

PictureFormat RecordingRequest::Pictures() const {
  const Rate tick = outputRate ? *outputRate : refreshRate;
  PictureFormat pictures{width, height, tick.denominator, tick.numerator};
  const bool deep = format != nullptr && !format->codecs.empty() && Codec().deep;
  pictures.bits = deep && view == ViewKind::kRemaster ? PictureBits::kXrgb10 : PictureBits::kXrgb8;
  // Every frame of the flight, or the pictures of its length at the output
  // rate (the first at 0, the last before its end).
  const std::int64_t frames = kFrameCount;
  pictures.maxPictures =
      outputRate ? (frames * refreshRate.denominator * outputRate->numerator +
                    refreshRate.numerator * outputRate->denominator - 1) /
                       (refreshRate.numerator * outputRate->denominator)
                 : frames;
  return pictures;
}

RecordingRequest RecordingRequestOf(const Options& options, int threads) {
  RecordingRequest request;
  request.format = FormatOf(options.recordFormat);
  request.path = options.record;
  request.width = options.recordWidth;
  request.height = options.recordHeight;
  request.refreshRate = RefreshRateOf(options);
  if (options.outputFps) request.outputRate = RateOf(*options.outputFps);
  request.settings = EncoderSettings{options.quality, threads, options.codec};
  request.gifAllFrames = options.gifAllFrames;
  request.view = options.view;
  request.style = options.Style();
  request.scaling = options.scaling;
  request.seed = options.seed;
  return request;
}

}  // namespace cloudplane
