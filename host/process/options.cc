#include "host/process/options.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "driver/demo.h"
#include "host/platform/same_path.h"
#include "host/process/exit_codes.h"
#include "host/process/option_list.h"
#include "host/process/option_table.h"
#include "host/process/option_values.h"
#include "machine/virtual_pc.h"
#include "screen/presentation.h"

namespace cloudplane {
namespace {

constexpr char kAbout[] =
    "cloudplane: flies under an endless fractal cloud ceiling on an emulated VGA PC.\n"
    "With no options the flight runs in a window to its end (about 44 s) or until a key.\n";

constexpr char kFooter[] =
    "keys in the window:\n"
    "  any key                   ends the flight after the current frame (not a lone Shift, Ctrl or Alt)\n"
    "  Alt+Enter, F11            fullscreen on and off\n"
    "  F2                        the exact screen or the remastered view (--view)\n"
    "  F3                        the remastered view 4:3, widescreen or filled (--widescreen, --fill)\n"
    "  F12                       writes the screen shown to cloudplane-FRAME.png (see --screenshot-dir)\n"
    "  Pause                     holds the flight until the next key\n"
    "  closing the window ends the run like a key\n"
    "keys in the terminal (--terminal):\n"
    "  any key                   ends the flight after the current frame; Ctrl+C stops it (130)\n"
    "\n"
    "exit codes:\n"
    "  0                         the flight ended, a key ended it, or SIGTERM ended a screensaver\n"
    "  1                         a file could not be written, no window could be opened or drawn into,\n"
    "                            or --terminal has no terminal\n"
    "  2                         a bad option or value\n"
    "  130, 143, 129             after SIGINT (Ctrl+C), SIGTERM, SIGHUP\n"
    "  203                       the run-time error report: no memory for the work blocks\n"
    "\n"
    "examples:\n"
    "  cloudplane --scale 2 --fps 35\n"
    "  cloudplane --headless --record flight.gif --screenshot 0:middle.png\n"
    "  cloudplane --headless --record flight.mp4 --size 1920x1440 --output-fps 60\n"
    "  cloudplane --terminal --loop\n"
    "  cloudplane --view remaster --widescreen --fullscreen\n"
    "  cloudplane --headless --view remaster --size 3840x2160 --screenshot 250.25:wide.png\n"
    "  cloudplane --view remaster --fill --endless --fullscreen";

// Options that only the window uses, refused with --headless; and those
// that only a headless run uses, refused in the window.
constexpr const char* kWindowOnly[] = {"--scale", "--fullscreen", "--screenshot-dir"};
constexpr const char* kHeadlessOnly[] = {"--keyboard"};

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() > suffix.size() && text.ends_with(suffix);
}

// "N:FILE.png" with N a FrameCounter of the run, or in the remastered view
// a moment with decimals: the screenshot is written at frame ceil(N).
bool ReadScreenshot(const std::string& text, ScreenshotRequest& request) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string path = text.substr(colon + 1);
  if (!ReadMoment(std::string_view(text).substr(0, colon), request.moment) || !EndsWith(path, ".png")) return false;
  request.frameCounter = static_cast<std::int32_t>(std::ceil(request.moment));
  request.path = path;
  return true;
}

// A screenshot's request as the user gave it.
std::string ShotText(const ScreenshotRequest& shot) {
  char moment[32];
  std::snprintf(moment, sizeof moment, "%.10g", shot.moment);
  return std::string("--screenshot ") + moment + ":" + shot.path;
}

// "WxH" within the presented sizes, or exactly the bare screen.
bool ReadSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  int w = 0;
  int h = 0;
  if (!ReadWhole(std::string_view(text).substr(0, x), kMinPresentedWidth, kMaxPresentedWidth, w) ||
      !ReadWhole(std::string_view(text).substr(x + 1), kScreenHeight, kMaxPresentedHeight, h)) {
    return false;
  }
  if (h < kMinPresentedHeight && !(w == kScreenWidth && h == kScreenHeight)) return false;
  width = w;
  height = h;
  return true;
}

RecordFormat RecordFormatOf(const std::string& path) {
  if (path == "-") return RecordFormat::kRaw;
  for (const RecordSuffix& known : kRecordSuffixes) {
    if (EndsWith(path, known.suffix)) return known.format;
  }
  return RecordFormat::kNone;
}

// Every option: its name, the shape of its value, what it does (and its
// default), what values it takes and how they are read.
void Declare(OptionTable& table, Options& options) {
  table.Flag("--headless", "run without a window, unpaced; standard input is the keyboard", options.headless);
  table.Value("--fps", "N|max", "refresh rate, 1 to 1000 Hz or max (default 70.086 in the window, max headless)",
              "a rate from 1 to 1000 (Hz) or max", [&options](const std::string& text) {
                options.fpsGiven = true;
                if (text == "max") {
                  options.fps.reset();
                  return true;
                }
                double rate = 0;
                if (!ReadDecimal(text, 1, 1000, rate)) return false;
                options.fps = rate;
                return true;
              });
  table.Value("--seed", "N",
              "the cloud map's noise seed, 0 to " + std::to_string(kMaxSeed) + " (default 2, the demo's own)",
              "a whole number from 0 to " + std::to_string(kMaxSeed),
              [&options](const std::string& text) { return ReadWhole(text, 0u, kMaxSeed, options.seed); });
  table.Value("--free-memory", "BYTES",
              "the emulated PC's free memory (default " + std::to_string(VirtualPc::kDefaultFreeMemory) +
                  "; the run needs 131072)",
              "a number of bytes from 0 to 4294967295", [&options](const std::string& text) {
                return ReadWhole(text, 0u, std::numeric_limits<std::uint32_t>::max(), options.freeMemory);
              });
  table.Flag("--stats", "print the frames shown, the time and the rate at the end", options.stats);
  table.Flag("--loop", "after the last frame fly again from the first, until a key", options.loop);

  table.Group("view");
  table.Value("--view", "classic|remaster",
              "the exact screen (default) or the remastered view at any size; F2 switches", "classic or remaster",
              [&options](const std::string& text) { return ReadView(text, options.view); });
  table.Flag("--widescreen", "with --view remaster: the band across the whole width", options.widescreen);
  table.Flag("--fill", "with --view remaster: the plane fills the whole picture, down to the horizon", options.fill);
  table.Flag("--endless", "with --view remaster: fly on for ever, the eye's height swinging every 87 s",
             options.endless);

  table.Group("window");
  table.Value("--scale", "N", "window size in multiples of 320x240, 1 to 16 (default 3, or less to fit)",
              "a whole number from 1 to 16", [&options](const std::string& text) {
                options.scaleGiven = true;
                return ReadWhole(text, 1, 16, options.scale);
              });
  table.Flag("--fullscreen", "start in fullscreen", options.fullscreen);
  table.Value("--screenshot-dir", "DIR", "where F12 writes its screenshots (default: the current directory)",
              "a directory", [&options](const std::string& text) {
                options.screenshotDir = text;
                return true;
              });

  table.Group("terminal");
  table.Flag("--terminal", "draw in the terminal: in pixels where it has them, else in coloured half-block cells",
             options.terminal);
  table.Value("--terminal-graphics", "auto|kitty|sixel|cells",
              "how --terminal draws: auto asks the terminal (default); kitty or sixel pixels; cells",
              "auto, kitty, sixel or cells", [&options](const std::string& text) {
                int choice = 0;
                if (!ReadChoice(text, {"auto", "kitty", "sixel", "cells"}, choice)) return false;
                constexpr TerminalGraphics kChoices[] = {TerminalGraphics::kAuto, TerminalGraphics::kKitty,
                                                         TerminalGraphics::kSixel, TerminalGraphics::kCells};
                options.terminalGraphics = kChoices[choice];
                return true;
              });

  table.Group("screensaver (X screensavers also spell these with one dash)");
  table.Value("--window-id", "XID", "draw into the X window XID of another client, looping; SIGTERM ends it",
              "a window id, decimal or 0x hex", [&options](const std::string& text) {
                options.windowId = ParseWindowId(text);
                return options.windowId.has_value();
              });
  table.Flag("--root", "draw into XSCREENSAVER_WINDOW, else the root window, looping; SIGTERM ends it", options.root);

  table.Group("headless");
  table.Value("--keyboard", "stdin|none", "stdin: a byte waiting on standard input is a key; none: no keys",
              "stdin or none", [&options](const std::string& text) {
                int choice = 0;
                if (!ReadChoice(text, {"stdin", "none"}, choice)) return false;
                options.keyboard = choice == 0 ? KeyboardSource::kStdin : KeyboardSource::kNone;
                return true;
              });

  table.Group("files");
  table.Value(
      "--screenshot", "N:FILE.png",
      "write the screen after frame N (" + std::to_string(kFirstFrame) + " to " + std::to_string(kLastFrame) +
          ") as a PNG; repeatable (remastered view: N as 250.25, RGB at --size; --endless: N up to 2000000000)",
      "N:FILE.png with N a frame from " + std::to_string(kFirstFrame) + " to " + std::to_string(kLastFrame) +
          " (--endless: to 2000000000)",
      [&options](const std::string& text) {
        ScreenshotRequest request;
        if (!ReadScreenshot(text, request)) return false;
        options.screenshots.push_back(request);
        return true;
      },
      OptionTable::Repeat::kMany);
  table.Value("--record", "FILE",
              "record the run: FILE.gif, .webp, .mp4, .webm, .mkv, .rgb or - (raw rgb24 on standard output)",
              "FILE.gif, FILE.webp, FILE.mp4, FILE.webm, FILE.mkv, FILE.rgb or -", [&options](const std::string& text) {
                options.record = text;
                options.recordFormat = RecordFormatOf(text);
                return options.recordFormat != RecordFormat::kNone;
              });
  table.Value("--size", "WxH",
              "the picture recorded or, remastered, screenshot, 4:3 inside (video: 1440x1080; .webp: 320x200, the "
              "bare screen; remastered: 1440x1080, screenshots 1920x1440)",
              "a size from 320x240 to 7680x5760, or 320x200 for the bare screen", [&options](const std::string& text) {
                return ReadSize(text, options.recordWidth, options.recordHeight);
              });
  table.Value("--output-fps", "N",
              "a constant N pictures a second, up to 1000 (.webp, video; default: one a refresh; the remastered view "
              "in --terminal: 60)",
              "a rate above 0 and up to 1000 (pictures a second)", [&options](const std::string& text) {
                double rate = 0;
                if (!ReadDecimal(text, 0, 1000, rate) || !(rate > 0)) return false;
                options.outputFps = rate;
                return true;
              });
  table.Value("--quality", "N", "constant quality: .mp4 CRF 0 to 51 (default 18), .webm 0 to 63 (30)",
              "a whole number from 0 (best) to 63",
              [&options](const std::string& text) { return ReadWhole(text, 0, 63, options.quality); });
  table.Value("--gif-frames", "real|all", "real: every second frame, at real speed (default); all: every one at 2 cs",
              "real or all", [&options](const std::string& text) {
                int choice = 0;
                if (!ReadChoice(text, {"real", "all"}, choice)) return false;
                options.gifAllFrames = choice == 1;
                return true;
              });
  table.Value("--export-map", "FILE.png", "write the finished 256x256 cloud map as a seamless PNG tile", "FILE.png",
              [&options](const std::string& text) {
                options.exportMap = text;
                return EndsWith(text, ".png");
              });
}

// The recording's size, rate and quality against its format; fills in the
// format's default size.
std::string CheckRecording(const OptionTable& table, Options& options) {
  const RecordFormat format = options.recordFormat;
  const bool pictures = IsVideo(format) || format == RecordFormat::kWebp;
  const bool remaster = options.view == ViewKind::kRemaster;
  // The remastered view in the terminal is drawn at its own rate.
  const bool terminalPictures = remaster && options.terminal;
  for (const char* option : {"--size", "--output-fps", "--quality", "--gif-frames"}) {
    // In the remastered view --size is also the screenshots' size.
    const bool sizeOfShots = remaster && std::string_view(option) == "--size";
    const bool terminalRate = terminalPictures && std::string_view(option) == "--output-fps";
    if (format == RecordFormat::kNone && table.Given(option) && !sizeOfShots && !terminalRate) {
      return std::string(option) + " needs --record";
    }
  }
  if (remaster && table.Given("--size") && options.recordWidth == kScreenWidth &&
      options.recordHeight == kScreenHeight) {
    return "--size 320x200 is the exact view's bare screen; the remastered view takes 320x240 to 7680x5760";
  }
  if (remaster && (format == RecordFormat::kGif || format == RecordFormat::kRaw)) {
    return "--record " + options.record +
           " keeps the exact screen; record the remastered view as .webp, .mp4, .webm or .mkv";
  }
#if !CLOUDPLANE_VIDEO
  if (IsVideo(format)) return std::string("--record ") + options.record + ": " + kNoVideoFiles;
#endif
  if (table.Given("--size") && remaster) {
    options.pictureWidth = options.recordWidth;
    options.pictureHeight = options.recordHeight;
  } else if (!table.Given("--size")) {
    // The remastered view has no bare screen: its pictures are a video's.
    const bool videoSize = IsVideo(format) || remaster;
    options.recordWidth = videoSize ? kDefaultVideoWidth : kScreenWidth;
    options.recordHeight = videoSize ? kDefaultVideoHeight : kScreenHeight;
  }
  const bool bare = options.recordWidth == kScreenWidth && options.recordHeight == kScreenHeight;
  if (table.Given("--size") && format != RecordFormat::kNone && !pictures && !bare) {
    return "--size is for .webp and video recordings; a .gif or raw recording keeps the 320x200 screen";
  }
  if ((format == RecordFormat::kMp4 || format == RecordFormat::kWebm) &&
      (options.recordWidth % 2 != 0 || options.recordHeight % 2 != 0)) {
    return "--size " + std::to_string(options.recordWidth) + "x" + std::to_string(options.recordHeight) +
           ": a .mp4 or .webm picture needs an even width and height";
  }
  if (table.Given("--output-fps") && !pictures && !terminalPictures) {
    return "--output-fps is for .webp and video recordings, and the remastered view in the terminal";
  }
  if (table.Given("--quality")) {
    if (format != RecordFormat::kMp4 && format != RecordFormat::kWebm) {
      return "--quality is for .mp4 and .webm recordings; the others are lossless";
    }
    if (format == RecordFormat::kMp4 && options.quality > 51) {
      return "--quality for a .mp4 takes 0 (best) to 51, not " + std::to_string(options.quality);
    }
  }
  if (table.Given("--gif-frames") && format != RecordFormat::kGif) return "--gif-frames is for .gif recordings";
  return {};
}

// A screensaver is kept running and looked at by the hour: it shows the
// remastered view filling the window and flying on for ever, unless the
// user chose a view or a framing.
void ScreensaverDefaults(const OptionTable& table, Options& options) {
  if (!options.Screensaver() || table.Given("--view")) return;
  options.view = ViewKind::kRemaster;
  if (table.Given("--widescreen") || table.Given("--fill")) return;
  options.fill = true;
  options.endless = true;
}

// What the options ask for together: one line when they don't go together.
std::string CheckCombinations(const OptionTable& table, Options& options) {
  ScreensaverDefaults(table, options);
  if ((options.loop || options.Screensaver()) && options.recordFormat != RecordFormat::kNone) {
    return "a looping run never ends, so it can't be recorded; leave out --record";
  }
  if (options.endless && options.recordFormat != RecordFormat::kNone) {
    return "an endless run never ends, so it can't be recorded; leave out --record";
  }
  if (std::string problem = CheckRecording(table, options); !problem.empty()) return problem;
  for (const char* option : kWindowOnly) {
    if (options.headless && table.Given(option)) return std::string(option) + " is for the window, not --headless";
  }
  for (const char* option : kHeadlessOnly) {
    if (!options.headless && table.Given(option)) return std::string(option) + " is for --headless runs only";
  }
  if (options.terminal && options.headless) return "--terminal and --headless are two ways to run; choose one";
  const char* screensaver = options.windowId ? "--window-id" : "--root";
  if (options.Screensaver() && (options.headless || options.terminal)) {
    return std::string(screensaver) + " draws in a window; leave out " +
           (options.headless ? "--headless" : "--terminal");
  }
  // A screensaver's window belongs to its caller and takes no keys.
  for (const char* option : kWindowOnly) {
    if (options.terminal && table.Given(option)) return std::string(option) + " is for the window, not --terminal";
    if (options.Screensaver() && table.Given(option)) {
      return std::string(option) + " is for a window of the program's own, not " + screensaver;
    }
  }
  if (options.terminal && options.record == "-") return "--terminal draws on standard output; record to a file";
  if (!options.terminal && table.Given("--terminal-graphics")) return "--terminal-graphics is for --terminal";
  if (options.widescreen && options.fill) return "--widescreen and --fill are two framings; choose one";
  for (const ScreenshotRequest& shot : options.screenshots) {
    if (shot.moment > kLastFrame && !options.endless) {
      return ShotText(shot) + ": the flight ends at frame " + std::to_string(kLastFrame) +
             "; a later moment needs --endless";
    }
  }
  if (options.view != ViewKind::kRemaster) {
    if (options.widescreen) return "--widescreen is for --view remaster";
    if (options.fill) return "--fill is for --view remaster";
    if (options.endless) return "--endless is for --view remaster";
    for (const ScreenshotRequest& shot : options.screenshots) {
      if (shot.moment != shot.frameCounter) {
        return ShotText(shot) + ": the exact view shows whole frames; a moment with decimals needs --view remaster";
      }
    }
  }
  // The files the run writes, each by the option that names it.
  struct Output {
    std::string option;
    std::string path;
  };
  std::vector<Output> outputs;
  for (const ScreenshotRequest& shot : options.screenshots) {
    outputs.push_back({ShotText(shot), shot.path});
  }
  if (!options.record.empty()) outputs.push_back({"--record " + options.record, options.record});
  if (!options.exportMap.empty()) outputs.push_back({"--export-map " + options.exportMap, options.exportMap});
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (SamePath(outputs[i].path, outputs[j].path)) {
        return outputs[i].option + " and " + outputs[j].option + " would write the same file; give each its own";
      }
    }
  }
  return {};
}

// X screensavers are started with one-dash options (-root, -window-id); the
// table reads them as their two-dash forms.
std::vector<std::string> WithScreensaverSpellings(int argc, const char* const* argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--") break;
    if (arguments[i] == "-root" || arguments[i] == "-window-id") arguments[i].insert(0, "-");
  }
  return arguments;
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
  OptionTable table(kAbout, kFooter, std::string("cloudplane ") + CLOUDPLANE_VERSION);
  Declare(table, options);
  // Hidden: the options as data, for the shell completions built from them.
  bool listOptions = false;
  table.HiddenFlag("--list-options", listOptions);
  const std::vector<std::string> arguments = WithScreensaverSpellings(argc, argv);
  std::vector<const char*> argumentPointers;
  argumentPointers.reserve(arguments.size());
  for (const std::string& argument : arguments) argumentPointers.push_back(argument.c_str());
  switch (table.Parse(static_cast<int>(argumentPointers.size()), argumentPointers.data())) {
    case OptionTable::Outcome::kShown:
      return {kExitOk, table.out(), {}};
    case OptionTable::Outcome::kRefused:
      return {kExitUsage, {}, table.problem()};
    case OptionTable::Outcome::kRead:
      break;
  }
  if (listOptions) return {kExitOk, ListOptions(table), {}};
  const std::string problem = CheckCombinations(table, options);
  if (!problem.empty()) return {kExitUsage, {}, OptionTable::RefusalLine(problem)};
  if (!options.fpsGiven && !options.headless) options.fps = kVgaRefreshHz;
  return {std::move(options), {}, {}};
}

std::variant<Options, int> ParseOptions(int argc, char** argv) {
  CommandLine parsed = ParseCommandLine(argc, argv);
  const auto* options = std::get_if<Options>(&parsed.result);
  if (options != nullptr && options->record == "-" && isatty(STDOUT_FILENO) == 1) {
    // Raw video would flood the terminal with hundreds of megabytes.
    parsed = {
        kExitUsage, {}, OptionTable::RefusalLine("--record -: standard output is a terminal; pipe it into a program")};
  }
  std::fwrite(parsed.out.data(), 1, parsed.out.size(), stdout);
  std::fwrite(parsed.err.data(), 1, parsed.err.size(), stderr);
  return std::move(parsed.result);
}

}  // namespace cloudplane
