/*
 * Writes each newly shown frame as red, green and blue bytes, looked up through the DAC as it
 * stands at that refresh. The first failed write is kept in error_; after it no more frames are
 * written, and Finish reports it and abandons the file instead of committing it.
 */
#include "host/raw_recorder.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/png_image.h"

namespace cloudplane {

bool RawRecorder::Open(const std::string& path, std::string& error) {
  // A reader that goes away must show up as a write error (EPIPE), not end
  // the process.
  if (path == "-") std::signal(SIGPIPE, SIG_IGN);
  return file_.Open(path, error);
}

void RawRecorder::OnRefresh(const VirtualPc& pc, bool videoWritten) {
  // The tracker is asked first, so it follows every refresh even after a write has failed.
  if (!tracker_.Refresh(pc, videoWritten) || !error_.empty()) return;
  const Palette8 palette = ExpandDac(pc.Dac());
  std::uint8_t* out = frame_.data();
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    const Rgb8 colour = palette[pc.Video()[static_cast<std::size_t>(i)]];
    *out++ = colour.red;
    *out++ = colour.green;
    *out++ = colour.blue;
  }
  if (std::fwrite(frame_.data(), 1, frame_.size(), file_.stream()) != frame_.size()) {
    const std::string where = file_.path() == "-" ? std::string("to standard output") : file_.path();
    error_ = "cannot write " + where + ": " + std::strerror(errno);
    return;
  }
  // Counts a frame only once fwrite has taken all of it.
  Progress(++written_);
}

bool RawRecorder::Finish(std::string& error) {
  if (!error_.empty()) {
    error = error_;
    file_.Abandon();
    return false;
  }
  return file_.Commit(error);
}

}  // namespace cloudplane
