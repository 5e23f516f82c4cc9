#include "host/process/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "driver/demo.h"
#include "host/process/exit_codes.h"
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

RecordFormat RecordFormatOf(const std::string& path) {
  if (path == "-" || EndsWith(path, ".rgb")) return RecordFormat::kRaw;
  if (EndsWith(path, ".gif")) return RecordFormat::kGif;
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

// X screensavers are started with one-dash options (-root, -window-id); the
// parser takes them as their two-dash forms.
std::vector<std::string> WithScreensaverSpellings(int argc, const char* const* argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--") break;
    if (arguments[i] == "-root" || arguments[i] == "-window-id") arguments[i].insert(0, "-");
  }
  return arguments;
}

// Options that ask for two hosts at once, or for what a host can't do.
std::string HostConflict(const Options& options) {
  if (options.terminal && options.headless) return "--terminal and --headless are two hosts; choose one";
  if (options.Screensaver() && (options.headless || options.terminal)) {
    return std::string(options.windowId ? "--window-id" : "--root") + " draws in a window; leave out " +
           (options.headless ? "--headless" : "--terminal");
  }
  if (options.terminal && options.record == "-") return "--terminal draws on standard output; record to a file";
  const bool loops = options.loop || options.Screensaver();
  if (loops && options.recordFormat != RecordFormat::kNone) {
    return "a looping run never ends, so it can't be recorded; leave out --record";
  }
  return {};
}

}  // namespace

std::optional<std::uint64_t> ParseWindowId(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  std::uint64_t id = 0;
  const auto [end, error] = std::from_chars(first, last, id, hex ? 16 : 10);
  if (first == last || error != std::errc() || end != last || id == 0) return std::nullopt;
  return id;
}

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
  app.add_option("--record", options.record, "Record the run as FILE.gif, FILE.rgb or - (raw rgb24 on stdout)")
      ->type_name("FILE");
  app.add_option("--export-map", options.exportMap, "Write the finished 256x256 map as FILE.png")
      ->type_name("FILE.png");
  app.add_flag("--terminal", options.terminal, "Draw in the terminal with coloured half-block cells");
  app.add_flag("--loop", options.loop, "After the last frame fly again from the first, until a key");
  std::string windowIdText;
  app.add_option("--window-id", windowIdText,
                 "Screensaver: draw into window XID (decimal or 0x hex), looping; SIGTERM ends it")
      ->type_name("XID");
  app.add_flag("--root", options.root,
               "Screensaver: draw into XSCREENSAVER_WINDOW or the root window, looping; SIGTERM ends it");

  std::string problem;
  try {
    std::vector<std::string> arguments = WithScreensaverSpellings(argc, argv);
    std::reverse(arguments.begin() + 1, arguments.end());  // CLI11 takes them last first
    arguments.erase(arguments.begin());
    app.parse(arguments);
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
      problem = "--record: '" + options.record + "' does not end in .gif or .rgb (or is -)";
    }
  }
  if (problem.empty() && !options.exportMap.empty() && !EndsWith(options.exportMap, ".png")) {
    problem = "--export-map: '" + options.exportMap + "' does not end in .png";
  }
  if (problem.empty() && !windowIdText.empty()) {
    options.windowId = ParseWindowId(windowIdText);
    if (!options.windowId)
      problem = "--window-id: expected a window id (decimal or 0x hex), got '" + windowIdText + "'";
  }
  if (problem.empty()) problem = HostConflict(options);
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
