#include "host/process/options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "driver/demo.h"
#include "host/process/exit_codes.h"
#include "machine/virtual_pc.h"
#include "screen/presentation.h"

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

RecordFormat RecordFormatOf(const std::string& path) {
  if (path == "-" || EndsWith(path, ".rgb")) return RecordFormat::kRaw;
  struct Extension {
    const char* suffix;
    RecordFormat format;
  };
  constexpr Extension kExtensions[] = {{".gif", RecordFormat::kGif},
                                       {".webp", RecordFormat::kWebp},
                                       {".mp4", RecordFormat::kMp4},
                                       {".webm", RecordFormat::kWebm},
                                       {".mkv", RecordFormat::kMkv}};
  for (const Extension& extension : kExtensions) {
    if (EndsWith(path, extension.suffix)) return extension.format;
  }
  return RecordFormat::kNone;
}

// "WxH" within the presented sizes, or exactly the bare screen.
std::string ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  const char* end = text.data() + text.size();
  const auto [widthEnd, widthError] = std::from_chars(text.data(), text.data() + std::min(x, text.size()), width);
  if (x == std::string::npos || widthError != std::errc() || widthEnd != text.data() + x) {
    return "expected WxH, got '" + text + "'";
  }
  const auto [heightEnd, heightError] = std::from_chars(text.data() + x + 1, end, height);
  if (heightError != std::errc() || heightEnd != end) return "expected WxH, got '" + text + "'";
  if (width == kScreenWidth && height == kScreenHeight) return {};
  if (width < kMinPresentedWidth || width > kMaxPresentedWidth || height < kMinPresentedHeight ||
      height > kMaxPresentedHeight) {
    return "'" + text + "' is outside 320x240 ... 7680x5760 (or 320x200 for the bare screen)";
  }
  return {};
}

// The recording's size, rate and quality options against its format.
std::string CheckRecordingOptions(Options& options, bool sizeGiven, bool qualityGiven) {
  const RecordFormat format = options.recordFormat;
  if (!sizeGiven) {
    options.recordWidth = IsVideo(format) ? kDefaultVideoWidth : kScreenWidth;
    options.recordHeight = IsVideo(format) ? kDefaultVideoHeight : kScreenHeight;
  }
  const bool pictures = IsVideo(format) || format == RecordFormat::kWebp;
  if (sizeGiven && !pictures && (options.recordWidth != kScreenWidth || options.recordHeight != kScreenHeight)) {
    return "--size: a .gif or raw recording keeps the 320x200 screen; WxH is for .webp, .mp4, .webm and .mkv";
  }
  if ((format == RecordFormat::kMp4 || format == RecordFormat::kWebm) &&
      (options.recordWidth % 2 != 0 || options.recordHeight % 2 != 0)) {
    return "--size: a .mp4 or .webm picture needs an even width and height, got " +
           std::to_string(options.recordWidth) + "x" + std::to_string(options.recordHeight);
  }
  if (options.outputFps && !pictures) return "--output-fps is for .webp, .mp4, .webm and .mkv recordings";
  if (qualityGiven) {
    const int most = format == RecordFormat::kMp4 ? 51 : 63;
    if (format != RecordFormat::kMp4 && format != RecordFormat::kWebm) {
      return "--quality is for .mp4 and .webm recordings (the others are lossless)";
    }
    if (options.quality > most) {
      return "--quality: expected 0 (best) ... " + std::to_string(most) + ", got " + std::to_string(options.quality);
    }
  }
  return {};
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
  app.add_option("--screenshot", screenshotTexts, "Write the screen after frame N (-1499...1551) as PNG")
      ->type_name("N:FILE.png");
  app.add_option("--scale", options.scale, "Window size as a multiple of 320x240")
      ->type_name("N")
      ->check(CLI::Range(1, 16));
  app.add_flag("--fullscreen", options.fullscreen, "Start the window in fullscreen");
  app.add_option("--record", options.record,
                 "Record the run as FILE.gif, .webp, .mp4, .webm, .mkv, .rgb or - (raw rgb24 on stdout)")
      ->type_name("FILE");
  std::string sizeText;
  app.add_option("--size", sizeText, "Recorded picture size, 4:3 inside (video: 1440x1080; 320x200: the bare screen)")
      ->type_name("WxH");
  std::string outputFpsText;
  app.add_option("--output-fps", outputFpsText, "Constant picture rate of a .webp or video recording")->type_name("N");
  std::string qualityText;
  app.add_option("--quality", qualityText, "Constant quality of a .mp4 (CRF, default 18) or .webm (default 30)")
      ->type_name("N");
  std::string gifFrames = "real";
  app.add_option("--gif-frames", gifFrames, "GIF frames: 'real' (real speed, every second frame) or 'all' (2 cs each)")
      ->type_name("real|all");
  app.add_option("--export-map", options.exportMap, "Write the finished 256x256 map as FILE.png")
      ->type_name("FILE.png");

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
  if (problem.empty() && !fpsText.empty()) {
    problem = ParseFps(fpsText, options.fps);
    if (!problem.empty()) problem = "--fps: " + problem;
    options.fpsGiven = true;
  }
  for (const std::string& text : screenshotTexts) {
    if (!problem.empty()) break;
    ScreenshotRequest request;
    problem = ParseScreenshot(text, request);
    if (!problem.empty()) {
      problem.insert(0, "--screenshot: ");
    } else {
      options.screenshots.push_back(request);
    }
  }
  if (problem.empty() && !options.record.empty()) {
    options.recordFormat = RecordFormatOf(options.record);
    if (options.recordFormat == RecordFormat::kNone) {
      problem = "--record: '" + options.record + "' does not end in .gif, .webp, .mp4, .webm, .mkv or .rgb (or is -)";
    }
  }
#if !CLOUDPLANE_VIDEO
  if (problem.empty() && IsVideo(options.recordFormat)) problem = std::string("--record: ") + kNoVideoFiles;
#endif
  if (problem.empty() && !sizeText.empty()) {
    problem = ParseSize(sizeText, options.recordWidth, options.recordHeight);
    if (!problem.empty()) problem.insert(0, "--size: ");
  }
  if (problem.empty() && !outputFpsText.empty()) {
    std::optional<double> rate;
    problem = ParseFps(outputFpsText, rate);
    if (problem.empty() && (!rate || *rate > 1000)) {
      problem = "expected a rate above 0 and at most 1000 (pictures a second), got '" + outputFpsText + "'";
    }
    if (!problem.empty()) problem.insert(0, "--output-fps: ");
    options.outputFps = rate;
  }
  if (problem.empty() && gifFrames != "real" && gifFrames != "all") {
    problem = "--gif-frames: expected 'real' or 'all', got '" + gifFrames + "'";
  }
  options.gifAllFrames = gifFrames == "all";
  if (problem.empty() && !qualityText.empty()) {
    const char* end = qualityText.data() + qualityText.size();
    const auto [last, error] = std::from_chars(qualityText.data(), end, options.quality);
    if (error != std::errc() || last != end || options.quality < 0) {
      problem = "--quality: expected a whole number from 0 (best), got '" + qualityText + "'";
    }
  }
  const bool recordingOptions = !sizeText.empty() || !outputFpsText.empty() || !qualityText.empty();
  if (problem.empty() && options.record.empty() && recordingOptions) {
    problem = "--size, --output-fps and --quality need --record";
  }
  if (problem.empty() && !options.record.empty()) {
    problem = CheckRecordingOptions(options, !sizeText.empty(), !qualityText.empty());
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
  const auto* options = std::get_if<Options>(&parsed.result);
  if (options != nullptr && options->record == "-" && isatty(STDOUT_FILENO) == 1) {
    // Raw video would flood the terminal with hundreds of megabytes.
    parsed = {
        kExitUsage, {}, "cloudplane: --record -: standard output is a terminal; pipe it into a program (try --help)\n"};
  }
  std::fwrite(parsed.out.data(), 1, parsed.out.size(), stdout);
  std::fwrite(parsed.err.data(), 1, parsed.err.size(), stderr);
  return std::move(parsed.result);
}

}  // namespace cloudplane
