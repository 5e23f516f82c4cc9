#include "host/process/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "driver/demo.h"
#include "host/process/exit_codes.h"
#include "host/process/option_list.h"
#include "machine/virtual_pc.h"

namespace cloudplane {
namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "N:FILE.png" with N a FrameCounter of the run.
std::string ParseScreenshot(const std::string& text, ScreenshotRequest& request) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
    return "expected N:FILE.png, got '" + text + "'";
  }
  std::int32_t frame = 0;
  const char* first = text.data();
  const char* last = text.data() + colon;
  const auto [end, error] = std::from_chars(first, last, frame);
  if (error != std::errc() || end != last) return "'" + text.substr(0, colon) + "' is not a frame number";
  if (frame < kFirstFrame || frame > kLastFrame) {
    return "frame " + std::to_string(frame) + " is outside " + std::to_string(kFirstFrame) + " ... " +
           std::to_string(kLastFrame);
  }
  request.frameCounter = frame;
  request.path = text.substr(colon + 1);
  if (!EndsWith(request.path, ".png")) return "'" + request.path + "' does not end in .png";
  return {};
}

// "T:FILE.png" with T a decimal frame counter of the run, for the
// remastered view.
std::string ParseMomentShot(const std::string& text, ScreenshotRequest& request) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
    return "expected T:FILE.png, got '" + text + "'";
  }
  if (!ReadMoment(std::string_view(text).substr(0, colon), request.moment)) {
    return "'" + text.substr(0, colon) + "' is not a frame counter from " + std::to_string(kFirstFrame) + " to " +
           std::to_string(kLastFrame) + " (such as 250.25)";
  }
  request.frameCounter = static_cast<std::int32_t>(std::ceil(request.moment));
  request.path = text.substr(colon + 1);
  if (!EndsWith(request.path, ".png")) return "'" + request.path + "' does not end in .png";
  return {};
}

// The remastered view's options: --view, --widescreen, --size.
std::string ParseViewOptions(const std::string& viewText, const std::string& sizeText, Options& options) {
  if (!viewText.empty() && !ReadView(viewText, options.view)) {
    return "--view: expected classic or remaster, got '" + viewText + "'";
  }
  const bool remaster = options.view == ViewKind::kRemaster;
  if (options.widescreen && !remaster) return "--widescreen needs --view remaster";
  if (!sizeText.empty()) {
    if (!remaster) return "--size is the size of the remastered view's screenshots; it needs --view remaster";
    if (!ReadSize(sizeText, options.pictureWidth, options.pictureHeight)) {
      return "--size: expected WxH from 320x240 to 7680x5760, got '" + sizeText + "'";
    }
  }
  return {};
}

RecordFormat RecordFormatOf(const std::string& path) {
  if (path == "-") return RecordFormat::kRaw;
  for (const RecordSuffix& name : kRecordSuffixes) {
    if (EndsWith(path, name.suffix)) return name.format;
  }
  return RecordFormat::kNone;
}

std::string ParseFps(const std::string& text, std::optional<double>& fps) {
  if (text == "max") {
    fps.reset();
    return {};
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !(value > 0) || value > 1e6) {
    return "expected a rate above 0 (Hz) or 'max', got '" + text + "'";
  }
  fps = value;
  return {};
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  Options options;
  options.freeMemory = VirtualPc::kDefaultFreeMemory;
  CLI::App app{
      "cloudplane: flies under an endless fractal cloud ceiling on an emulated VGA PC.\n"
      "With no options the demo runs in a window; a key or closing the window ends it.",
      "cloudplane"};
  app.set_version_flag("--version", std::string("cloudplane ") + CLOUDPLANE_VERSION);
  app.add_flag("--headless", options.headless, "Run without a window, unpaced; stdin is the keyboard");
  std::string fpsText;
  app.add_option("--fps", fpsText, "Emulated refresh rate in Hz, or 'max' for unpaced (window: 70.086)")
      ->type_name("N|max");
  app.add_option("--free-memory", options.freeMemory, "Free memory of the emulated PC's pool, in bytes")
      ->type_name("BYTES");
  app.add_flag("--stats", options.stats, "Print frames shown, seconds and frames per second at the end");
  std::vector<std::string> screenshotTexts;
  app.add_option("--screenshot", screenshotTexts,
                 "Write the screen after frame N (-1499...1551) as PNG; in the remastered view T:FILE.png, "
                 "an RGB picture at the decimal frame counter T")
      ->type_name("N:FILE.png");
  app.add_option("--scale", options.scale, "Window size as a multiple of 320x240")
      ->type_name("N")
      ->check(CLI::Range(1, 16));
  app.add_flag("--fullscreen", options.fullscreen, "Start the window in fullscreen");
  app.add_option("--record", options.record, "Record the run as FILE.gif, FILE.rgb or - (raw rgb24 on stdout)")
      ->type_name("FILE");
  app.add_option("--export-map", options.exportMap, "Write the finished 256x256 map as FILE.png")
      ->type_name("FILE.png");
  std::string viewText;
  app.add_option("--view", viewText, "The picture: the exact screen, or the remastered view (F2 switches)")
      ->type_name("classic|remaster");
  app.add_flag("--widescreen", options.widescreen, "The remastered band across the whole width");
  std::string sizeText;
  app.add_option("--size", sizeText, "Remastered screenshots' size, 320x240 to 7680x5760 (default 1920x1440)")
      ->type_name("WxH");
  // Hidden: the options as data, for the shell completions built from it.
  bool listOptions = false;
  app.add_flag("--list-options", listOptions)->group("");

  std::string problem;
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help or --version
    std::ostringstream out;
    const int exitCode = app.exit(e, out);
    return {exitCode, out.str(), {}};
  } catch (const CLI::ParseError& e) {
    problem = e.what();
  }
  if (problem.empty() && listOptions) return {kExitOk, ListOptions(app), {}};
  if (problem.empty() && !fpsText.empty()) {
    problem = ParseFps(fpsText, options.fps);
    if (!problem.empty()) problem = "--fps: " + problem;
    options.fpsGiven = true;
  }
  if (problem.empty()) problem = ParseViewOptions(viewText, sizeText, options);
  for (const std::string& text : screenshotTexts) {
    if (!problem.empty()) break;
    ScreenshotRequest request;
    problem = options.view == ViewKind::kRemaster ? ParseMomentShot(text, request) : ParseScreenshot(text, request);
    if (!problem.empty()) {
      problem.insert(0, "--screenshot: ");
    } else {
      options.screenshots.push_back(request);
    }
  }
  if (problem.empty() && !options.record.empty()) {
    options.recordFormat = RecordFormatOf(options.record);
    if (options.recordFormat == RecordFormat::kNone) {
      problem = "--record: '" + options.record + "' does not end in .gif or .rgb (or is -)";
    }
  }
  if (problem.empty() && options.view == ViewKind::kRemaster && !options.record.empty()) {
    problem = "--record keeps the exact screen; it does not record --view remaster";
  }
  if (problem.empty() && !options.exportMap.empty() && !EndsWith(options.exportMap, ".png")) {
    problem = "--export-map: '" + options.exportMap + "' does not end in .png";
  }
  if (!problem.empty()) return {kExitUsage, {}, "cloudplane: " + problem + " (try --help)\n"};
  if (!options.fpsGiven && !options.headless) options.fps = kVgaRefreshHz;
  return {std::move(options), {}, {}};
}

std::variant<Options, int> ParseOptions(int argc, char** argv) {
  CommandLine parsed = ParseCommandLine(argc, argv);
  std::fwrite(parsed.out.data(), 1, parsed.out.size(), stdout);
  std::fwrite(parsed.err.data(), 1, parsed.err.size(), stderr);
  return std::move(parsed.result);
}

}  // namespace cloudplane
