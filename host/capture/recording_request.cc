#include "host/capture/recording_request.h"

namespace cloudplane {

RecordingRequest RecordingRequestOf(const Options& options, int threads) {
  RecordingRequest request;
  request.format = FormatOf(options.recordFormat);
  request.path = options.record;
  request.width = options.recordWidth;
  request.height = options.recordHeight;
  request.refreshRate = RefreshRateOf(options);
  if (options.outputFps) request.outputRate = RateOf(*options.outputFps);
  request.settings = EncoderSettings{options.quality, threads};
  request.gifAllFrames = options.gifAllFrames;
  request.view = options.view;
  request.style = options.Style();
  request.scaling = options.scaling;
  request.seed = options.seed;
  return request;
}

}  // namespace cloudplane
