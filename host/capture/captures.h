// OpenCaptures: every capture the options ask for (screenshots, the
// recording, the map export), opened before the run in that order.
//
// On failure returns false with the first one-line reason in `error` and
// opens nothing (what was opened is dropped). `recorder` points into `all`
// when a recording was asked for, so the session can show its progress.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/capture/capture.h"
#include "host/capture/recorder.h"
#include "host/process/options.h"

namespace cloudplane {

struct Captures {
  std::vector<std::unique_ptr<Capture>> all;
  Recorder* recorder = nullptr;
};

bool OpenCaptures(const Options& options, int threads, Captures& captures, std::string& error);

}  // namespace cloudplane
