#include "host/capture/captures.h"

#include "host/capture/format_writers.h"
#include "host/capture/map_export.h"
#include "host/capture/remaster_screenshots.h"
#include "host/capture/screenshots.h"
#include "screen/remaster_view.h"

namespace cloudplane {
namespace {

// Each kind of capture, opened into `captures` when the options ask for it;
// false with the reason in `error` when it can't be.
using OpenCapture = bool (*)(const Options& options, int threads, Captures& captures, std::string& error);

bool OpenScreenshots(const Options& options, int threads, Captures& captures, std::string& error) {
  if (options.screenshots.empty()) return true;
  if (options.view == ViewKind::kRemaster) {
    auto screenshots = std::make_unique<RemasterScreenshots>();
    const RemasterView view = RemasterViewFor(options.pictureWidth, options.pictureHeight, options.Style());
    if (!screenshots->Open(options.screenshots, view, options.seed, threads, error)) return false;
    captures.all.push_back(std::move(screenshots));
    return true;
  }
  auto screenshots = std::make_unique<Screenshots>();
  if (!screenshots->Open(options.screenshots, error)) return false;
  captures.all.push_back(std::move(screenshots));
  return true;
}

bool OpenRecording(const Options& options, int threads, Captures& captures, std::string& error) {
  if (options.recordFormat == RecordFormat::kNone) return true;
  std::unique_ptr<Recorder> recorder = OpenRecorder(RecordingRequestOf(options, threads), error);
  if (!recorder) return false;
  captures.recorder = recorder.get();
  captures.all.push_back(std::move(recorder));
  return true;
}

bool OpenMapExport(const Options& options, int /*threads*/, Captures& captures, std::string& error) {
  if (options.exportMap.empty()) return true;
  auto mapExport = std::make_unique<MapExport>();
  if (!mapExport->Open(options.exportMap, options.seed, error)) return false;
  captures.all.push_back(std::move(mapExport));
  return true;
}

constexpr OpenCapture kCaptures[] = {OpenScreenshots, OpenRecording, OpenMapExport};

}  // namespace

bool OpenCaptures(const Options& options, int threads, Captures& captures, std::string& error) {
  captures = Captures{};
  for (const OpenCapture open : kCaptures) {
    if (!open(options, threads, captures, error)) {
      captures = Captures{};
      return false;
    }
  }
  return true;
}

}  // namespace cloudplane
