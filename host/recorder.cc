/*
 * Picks a recorder by the path's ending and hands it over only once its file is open.
 */
#include "host/recorder.h"

#include "host/gif_recorder.h"
#include "host/raw_recorder.h"

namespace cloudplane {

std::unique_ptr<Recorder> OpenRecorder(const std::string& path, int threads, std::string& error) {
  // The length test keeps size() - 4 from wrapping round. Case counts: FILE.GIF is recorded raw.
  const bool gif = path.size() >= 4 && path.compare(path.size() - 4, 4, ".gif") == 0;
  if (gif) {
    auto recorder = std::make_unique<GifRecorder>(threads);
    if (!recorder->Open(path, error)) return nullptr;
    return recorder;
  }
  auto recorder = std::make_unique<RawRecorder>();
  if (!recorder->Open(path, error)) return nullptr;
  return recorder;
}

}  // namespace cloudplane
