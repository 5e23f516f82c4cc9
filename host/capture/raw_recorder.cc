#include "host/capture/raw_recorder.h"

#include <csignal>

#include "screen/screen_pixels.h"

namespace cloudplane {

bool RawRecorder::Open(const std::string& path, std::string& error) {
  // A reader that goes away must show up as a write error (EPIPE), not end
  // the process. (Windows has no SIGPIPE: a write to a closed pipe fails.)
#if defined(SIGPIPE)
  if (path == "-") std::signal(SIGPIPE, SIG_IGN);
#endif
  return file_.Open(path, error);
}

std::unique_ptr<Recorder> OpenRawRecorder(const RecordingRequest& request, std::string& error) {
  auto raw = std::make_unique<RawRecorder>();
  if (!raw->Open(request.path, error)) return nullptr;
  return raw;
}

void RawRecorder::OnFrame(const ShownFrame& frame) {
  if (!frame.IsNew() || writeFailed_) return;
  ScreenToRgb24(frame.Pc().Video(), frame.Pc().Dac(), frame_.data());
  std::string error;
  if (!file_.Write(frame_.data(), kRawFrameBytes, error)) {
    // No error: a stop signal cut the write short, and the run ends.
    if (!error.empty()) Fail(error);
    writeFailed_ = true;
    return;
  }
  Progress(++written_);
}

void RawRecorder::Finish(bool completed) {
  std::string error;
  if (!completed || writeFailed_) {
    file_.Abandon();
  } else if (!file_.Commit(error)) {
    Fail(error);
  }
}

}  // namespace cloudplane
