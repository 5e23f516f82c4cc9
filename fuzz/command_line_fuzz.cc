// Fuzz target: the command-line parser on arbitrary argument vectors.
//
// Input: the arguments after the program name, separated by zero bytes.
// The parser must not throw and must end in one of three ways: options that
// keep their own rules (a scale of 1-16, a rate of 1-1000 or none, a seed up
// to 2^31 - 2, screenshots of frames of the run into .png files, recordings
// into .gif, .rgb or -, a rate of pictures from 0.001 to 1000 and a codec
// of the formats', a map export into .png, no two outputs onto one
// path, no window option in a headless run and no headless one in the
// window; a widescreen band or a filled picture (not both) and the endless
// clock only in the remastered view, no endless recording; a picture size in
// 320x240 ... 7680x5760 or a
// frame counter with decimals only in the remastered view, a screenshot
// there written at the frame ceil(T), and no recording of it; the terminal
// and a screensaver's window neither headless nor with the window's own
// options, the terminal recording to a file only and the only run to choose
// its graphics, a screensaver's window never 0, and a looping run recording
// nothing), exit 0 with the help, the version or the lists on standard
// output, or exit 2 with one
// line on standard error that starts "cloudplane: ", ends with the hint to
// --help and holds none of the option library's own texts. The same
// arguments parse the same way twice.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "driver/demo.h"
#include "fuzz/check.h"
#include "host/headless/headless_options.h"
#include "host/process/exit_codes.h"
#include "host/process/options.h"
#include "host/terminal/terminal_options.h"
#include "host/window/window_options.h"
#include "machine/virtual_pc.h"
#include "screen/presentation.h"

namespace cloudplane::fuzz {
namespace {

// The host table's rows, in its order (host/hosts.cc, whose hosts
// themselves this target does not link).
constexpr const HostRow* kHosts[] = {&kWindowHost, &kTerminalHost, &kScreensaverHost, &kHeadlessHost};

void CheckOptions(const Options& options) {
  FUZZ_CHECK(options.scale >= 1 && options.scale <= 16, "scale %d", options.scale);
  if (options.fps) FUZZ_CHECK(*options.fps >= 1 && *options.fps <= 1000, "rate %g", *options.fps);
  FUZZ_CHECK(options.seed <= kMaxSeed, "seed %u", options.seed);
  if (options.headless) {
    FUZZ_CHECK(!options.scaleGiven && !options.fullscreen && options.screenshotDir.empty(),
               "a window option in a headless run");
  } else {
    FUZZ_CHECK(options.keyboard == KeyboardSource::kStdin, "--keyboard in the window");
  }
  std::vector<std::string> paths;
  for (const ScreenshotRequest& shot : options.screenshots) paths.push_back(shot.path);
  if (!options.record.empty() && options.record != "-") paths.push_back(options.record);
  if (!options.exportMap.empty()) paths.push_back(options.exportMap);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    for (std::size_t j = i + 1; j < paths.size(); ++j) {
      FUZZ_CHECK(paths[i] != paths[j], "two outputs onto '%s'", paths[i].c_str());
    }
  }
  if (!options.fpsGiven) {
    FUZZ_CHECK(options.headless ? !options.fps : options.fps == kVgaRefreshHz, "the default rate is wrong");
  }
  const bool remaster = options.view == ViewKind::kRemaster;
  FUZZ_CHECK(remaster || !options.widescreen, "widescreen in the exact view");
  FUZZ_CHECK(remaster || (!options.fill && !options.endless), "fill or endless in the exact view");
  FUZZ_CHECK(!(options.fill && options.widescreen), "two framings");
  FUZZ_CHECK(!options.endless || options.recordFormat == RecordFormat::kNone, "an endless run recorded");
  FUZZ_CHECK(options.pictureWidth >= kMinPresentedWidth && options.pictureWidth <= kMaxPresentedWidth &&
                 options.pictureHeight >= kMinPresentedHeight && options.pictureHeight <= kMaxPresentedHeight,
             "picture size %dx%d", options.pictureWidth, options.pictureHeight);
  FUZZ_CHECK(remaster || (options.pictureWidth == kDefaultShotWidth && options.pictureHeight == kDefaultShotHeight),
             "a picture size in the exact view");
  FUZZ_CHECK(!remaster || (options.recordFormat != RecordFormat::kGif && options.recordFormat != RecordFormat::kRaw),
             "a GIF or raw recording of the remastered view");
  for (const ScreenshotRequest& shot : options.screenshots) {
    FUZZ_CHECK(shot.frameCounter >= kFirstFrame && (shot.frameCounter <= kLastFrame || options.endless),
               "screenshot of frame %d", shot.frameCounter);
    if (remaster) {
      FUZZ_CHECK(shot.moment >= kFirstFrame && (shot.moment <= kLastFrame || options.endless) &&
                     shot.frameCounter - 1 < shot.moment && shot.moment <= shot.frameCounter,
                 "screenshot at %g written at frame %d", shot.moment, shot.frameCounter);
    }
    FUZZ_CHECK(shot.path.ends_with(".png"), "screenshot into '%s'", shot.path.c_str());
  }
  FUZZ_CHECK(options.record.empty() || options.record == "-" || options.record.ends_with(".gif") ||
                 options.record.ends_with(".rgb"),
             "recording into '%s'", options.record.c_str());
  FUZZ_CHECK(!options.outputFps || (*options.outputFps >= 0.001 && *options.outputFps <= 1000), "%g pictures a second",
             options.outputFps.value_or(0));
  FUZZ_CHECK(options.codec.empty() || options.codec == "h264" || options.codec == "av1", "codec '%s'",
             options.codec.c_str());
  FUZZ_CHECK(options.exportMap.empty() || options.exportMap.ends_with(".png"), "map export into '%s'",
             options.exportMap.c_str());
  const bool screensaver = options.Screensaver();
  const bool windowOptions = options.scaleGiven || options.fullscreen || !options.screenshotDir.empty();
  FUZZ_CHECK(!(options.terminal || screensaver) || (!options.headless && !windowOptions),
             "the terminal or a screensaver headless or with the window's options");
  FUZZ_CHECK(!(options.terminal && screensaver), "the terminal and a screensaver at once");
  FUZZ_CHECK(!options.terminal || options.record != "-", "the terminal recording to standard output");
  FUZZ_CHECK(options.terminal || options.terminalGraphics == TerminalGraphics::kAuto,
             "terminal graphics chosen without the terminal");
  FUZZ_CHECK(!options.windowId || *options.windowId != 0, "a screensaver's window 0");
  FUZZ_CHECK(!(options.loop || screensaver) || options.recordFormat == RecordFormat::kNone, "a looping recording");
}

bool SameOptions(const Options& a, const Options& b) {
  if (a.screenshots.size() != b.screenshots.size()) return false;
  for (std::size_t i = 0; i < a.screenshots.size(); ++i) {
    if (a.screenshots[i].frameCounter != b.screenshots[i].frameCounter) return false;
    if (a.screenshots[i].path != b.screenshots[i].path) return false;
    if (a.screenshots[i].moment != b.screenshots[i].moment) return false;
  }
  return a.headless == b.headless && a.fps == b.fps && a.fpsGiven == b.fpsGiven && a.freeMemory == b.freeMemory &&
         a.stats == b.stats && a.scale == b.scale && a.scaleGiven == b.scaleGiven && a.fullscreen == b.fullscreen &&
         a.screenshotDir == b.screenshotDir && a.seed == b.seed && a.keyboard == b.keyboard && a.record == b.record &&
         a.exportMap == b.exportMap && a.view == b.view && a.widescreen == b.widescreen && a.fill == b.fill &&
         a.endless == b.endless && a.pictureWidth == b.pictureWidth && a.pictureHeight == b.pictureHeight &&
         a.terminal == b.terminal && a.terminalGraphics == b.terminalGraphics && a.loop == b.loop &&
         a.windowId == b.windowId && a.root == b.root;
}

// Phrases of the option library's own messages, none of which the program
// says itself.
constexpr const char* kLibraryTexts[] = {
    "not in range",
    "Could not convert",
    "was not expected",
    "At Most",
    "At Least",
    "required",
    "REQUIRED",
    "This should be caught",
    "Value ",
    "INT",
    "TEXT",
    "Excludes",
    "Requires",
    "Needs",
    "FLOAT",
    "not a number",
};

void CheckExit(int code, const CommandLine& parsed, const std::vector<std::string>& arguments,
               bool argumentHasLineBreak) {
  if (code == kExitOk) {
    FUZZ_CHECK(parsed.err.empty(), "exit 0 with '%s' on standard error", parsed.err.c_str());
    // The help, the option list (which names every option too), the version
    // or the format list.
    const bool help = parsed.out.find("--free-memory") != std::string::npos;
    const bool version = parsed.out.starts_with("cloudplane ") && parsed.out.find('\n') == parsed.out.size() - 1;
    const bool formats = parsed.out == ListFormats();
    FUZZ_CHECK(help || version || formats, "exit 0 with '%s' on standard output", parsed.out.c_str());
    return;
  }
  FUZZ_CHECK(code == kExitUsage, "exit code %d", code);
  FUZZ_CHECK(parsed.out.empty(), "exit 2 with '%s' on standard output", parsed.out.c_str());
  FUZZ_CHECK(parsed.err.starts_with("cloudplane: ") && parsed.err.ends_with(" (try --help)\n"),
             "exit 2 with '%s' on standard error", parsed.err.c_str());
  if (!argumentHasLineBreak) {
    FUZZ_CHECK(parsed.err.find('\n') == parsed.err.size() - 1, "more than one line: '%s'", parsed.err.c_str());
  }
  // What the arguments brought into the line (whole, or the parts around
  // an '=' or a ':') may say anything; the longest pieces go first, so that
  // none is cut by a shorter one inside it.
  std::vector<std::string> pieces;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    pieces.push_back(arguments[i]);
    for (const char separator : {'=', ':'}) {
      const auto at = arguments[i].find(separator);
      if (at == std::string::npos) continue;
      pieces.push_back(arguments[i].substr(0, at));
      pieces.push_back(arguments[i].substr(at + 1));
    }
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string own = parsed.err;
  for (const std::string& piece : pieces) {
    if (piece.empty()) continue;
    for (auto at = own.find(piece); at != std::string::npos; at = own.find(piece, at)) own.erase(at, piece.size());
  }
  for (const char* text : kLibraryTexts) {
    FUZZ_CHECK(own.find(text) == std::string::npos, "the library's own words in '%s'", parsed.err.c_str());
  }
}

}  // namespace
}  // namespace cloudplane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cloudplane;
  using namespace cloudplane::fuzz;
  std::vector<std::string> arguments{"cloudplane"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 0) arguments.push_back(current);
  bool lineBreak = false;
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
    lineBreak = lineBreak || argument.find_first_of("\r\n") != std::string::npos;
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());

  const CommandLine first = ParseCommandLine(argc, argv.data(), kHosts);
  const CommandLine second = ParseCommandLine(argc, argv.data(), kHosts);
  FUZZ_CHECK(first.out == second.out && first.err == second.err, "a second parse printed otherwise");
  if (const Options* options = std::get_if<Options>(&first.result)) {
    FUZZ_CHECK(first.out.empty() && first.err.empty(), "options with '%s' / '%s' printed", first.out.c_str(),
               first.err.c_str());
    CheckOptions(*options);
    const Options* again = std::get_if<Options>(&second.result);
    FUZZ_CHECK(again != nullptr && SameOptions(*options, *again), "a second parse gave other options");
  } else {
    const int code = std::get<int>(first.result);
    CheckExit(code, first, arguments, lineBreak);
    FUZZ_CHECK(std::holds_alternative<int>(second.result) && std::get<int>(second.result) == code,
               "a second parse gave another result");
  }
  return 0;
}
