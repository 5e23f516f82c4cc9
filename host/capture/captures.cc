#include "host/capture/captures.h"

#include "host/capture/map_export.h"
#include "host/capture/remaster_screenshots.h"
#include "host/capture/screenshots.h"
#include "screen/remaster_view.h"

namespace cloudplane {

bool OpenCaptures(const Options& options, int threads, Captures& captures, std::string& error) {
  captures = Captures{};
  if (!options.screenshots.empty() && options.view == ViewKind::kRemaster) {
    auto screenshots = std::make_unique<RemasterScreenshots>();
    const RemasterView view = RemasterViewFor(options.pictureWidth, options.pictureHeight, options.Style());
    if (!screenshots->Open(options.screenshots, view, options.seed, threads, error)) return false;
    captures.all.push_back(std::move(screenshots));
  } else if (!options.screenshots.empty()) {
    auto screenshots = std::make_unique<Screenshots>();
    if (!screenshots->Open(options.screenshots, error)) return false;
    captures.all.push_back(std::move(screenshots));
  }
  if (options.recordFormat != RecordFormat::kNone) {
    std::unique_ptr<Recorder> recorder = OpenRecorder(options, threads, error);
    if (!recorder) {
      captures = Captures{};
      return false;
    }
    captures.recorder = recorder.get();
    captures.all.push_back(std::move(recorder));
  }
  if (!options.exportMap.empty()) {
    auto mapExport = std::make_unique<MapExport>();
    if (!mapExport->Open(options.exportMap, options.seed, error)) {
      captures = Captures{};
      return false;
    }
    captures.all.push_back(std::move(mapExport));
  }
  return true;
}

}  // namespace cloudplane
