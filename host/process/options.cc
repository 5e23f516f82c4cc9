#include "host/process/options.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "driver/demo.h"
#include "host/platform/atomic_file.h"
#include "host/platform/errors.h"
#include "host/platform/same_path.h"
#include "host/process/exit_codes.h"
#include "host/process/h264_levels.h"
#include "host/process/module_table.h"
#include "host/process/option_list.h"
#include "host/process/option_table.h"
#include "host/process/option_values.h"
#include "machine/virtual_pc.h"
#include "screen/presentation.h"

namespace cloudplane {
namespace {

constexpr char kAbout[] =
    "cloudplane: flies under an endless fractal cloud ceiling on an emulated VGA PC.\n"
    "With no options the flight runs in a window to its end (about 44 s) or until\n"
    "a key.\n";

constexpr char kFooter[] =
    "keys in the window:\n"
    "  any key                   ends the flight after the current frame (not a lone Shift, Ctrl or Alt)\n"
    "  F1                        the keys over the picture, on and off\n"
    "  Alt+Enter, F11            fullscreen on and off\n"
    "  F2                        the exact screen or the remastered view (--view)\n"
    "  F3                        the remastered view 4:3, widescreen or filled (--widescreen, --fill)\n"
    "  F4                        smooth or whole-number scaling (--scaling)\n"
    "  F12                       writes the screen shown to cloudplane-frame-NNNN.png (see --screenshot-dir)\n"
    "  Pause                     holds the flight until the next key\n"
    "  closing the window ends the run like a key\n"
    "keys in the terminal (--terminal):\n"
    "  any key                   ends the flight after the current frame; Ctrl+C stops it (130)\n"
    "\n"
    "exit codes:\n"
    "  0                         the flight ended, a key ended it, or SIGTERM ended a screensaver\n"
    "  1                         a file could not be written, no window could be opened or drawn into, "
    "or --terminal has no terminal\n"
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
    "  cloudplane --headless --view remaster --size 3840x2160 \\\n"
    "    --screenshot 250.25:wide.png\n"
    "  cloudplane --view remaster --fill --endless --fullscreen";

// The text must be longer than the suffix, so a bare ".png" is refused as a file without a name.
// Case counts: "a.PNG" does not match.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() > suffix.size() && text.ends_with(suffix);
}

// The name of a file, past its folders.
std::string_view NameOf(std::string_view path) { return path.substr(path.rfind('/') + 1); }

// What is wrong with `path` as the name of a file that must end in `ending`
// (".png"), naming the part: the ending, or the name before it; empty when
// it is right.
std::string WrongEnding(std::string_view path, std::string_view ending) {
  const std::string_view name = NameOf(path);
  if (EndsWith(name, ending)) return {};
  if (name == ending) return "the file needs a name before " + std::string(ending);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return "the file's name needs the ending " + std::string(ending);
  }
  return "the file's ending must be " + std::string(ending) + ", not '" + std::string(name.substr(dot)) + "'";
}

// "N:FILE.png" with N a FrameCounter of the run, or in the remastered view
// a moment with decimals: the screenshot is written at frame ceil(N). A
// value with a colon is refused by the part that is wrong.
bool ReadScreenshot(const std::string& text, ScreenshotRequest& request, std::string& wrong) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string frame = text.substr(0, colon);
  const std::string path = text.substr(colon + 1);
  if (!ReadMoment(frame, request.moment)) {
    wrong = "the frame must be a number from " + std::to_string(kFirstFrame) + " to " + std::to_string(kLastFrame) +
            " (--endless: to 2000000000), not '" + frame + "'";
    return false;
  }
  wrong = WrongEnding(path, ".png");
  if (!wrong.empty()) return false;
  request.frameCounter = static_cast<std::int32_t>(std::ceil(request.moment));
  request.path = path;
  return true;
}

// A screenshot's request as the user gave it.
std::string ShotText(const ScreenshotRequest& shot) {
  char moment[32];
  // %g drops trailing zeros, so the message repeats 250 as "250" and 250.25 as "250.25". Ten
  // significant digits with sign, point and exponent stay well within the 32 characters.
  std::snprintf(moment, sizeof moment, "%.10g", shot.moment);
  return std::string("--screenshot ") + moment + ":" + shot.path;
}

// "WxH" within the presented sizes, or exactly the bare screen; a value
// with an x is refused by the side that is wrong.
bool ReadSize(const std::string& text, int& width, int& height, std::string& wrong) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  const std::string wide = text.substr(0, x);
  const std::string high = text.substr(x + 1);
  int w = 0;
  int h = 0;
  if (!ReadWhole(wide, kMinPresentedWidth, kMaxPresentedWidth, w)) {
    wrong = "the width must be a whole number from " + std::to_string(kMinPresentedWidth) + " to " +
            std::to_string(kMaxPresentedWidth) + ", not '" + wide + "'";
    return false;
  }
  if (!ReadWhole(high, kScreenHeight, kMaxPresentedHeight, h) ||
      (h < kMinPresentedHeight && !(w == kScreenWidth && h == kScreenHeight))) {
    wrong = "the height must be a whole number from " + std::to_string(kMinPresentedHeight) + " to " +
            std::to_string(kMaxPresentedHeight) + " (or 200 in 320x200, the bare screen), not '" + high + "'";
    return false;
  }
  width = w;
  height = h;
  return true;
}

// What is wrong with `path` as a recording's name: its ending, or the name
// before it.
std::string WrongRecording(std::string_view path) {
  const std::string_view name = NameOf(path);
  const auto dot = name.rfind('.');
  const std::string takes = "; it takes " + RecordValues();
  if (dot == 0 && FormatForPath("x" + std::string(name)) != nullptr) {
    return "the file needs a name before " + std::string(name);
  }
  if (dot == std::string_view::npos || dot == 0) return "the file's name has no ending" + takes;
  return "'" + std::string(name.substr(dot)) + "' is not an ending of a recording format" + takes;
}

// The formats that take `option`, for its help: ".webp, video".
std::string TakenBy(RecordingOption option) { return FormatKinds(TakesOption(option), "and"); }

// "640x480".
std::string SizeText(const PictureSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// The formats' default sizes in one view, for --size's help: "video
// 1440x1080, .avif 640x480, .gif and .webp 320x200".
std::string DefaultSizes(bool remaster) {
  std::vector<std::string> parts;
  std::vector<std::string> done;
  for (const RecordingFormat& format : RecordingFormats()) {
    if (!format.Takes(kSizeOption) || (remaster && !format.remaster)) continue;
    const PictureSize size = remaster ? format.remasterSize : format.exactSize;
    const std::string text = SizeText(size);
    if (std::find(done.begin(), done.end(), text) != done.end()) continue;
    done.push_back(text);
    const auto same = [remaster, size](const RecordingFormat& f) {
      const PictureSize other = remaster ? f.remasterSize : f.exactSize;
      return f.Takes(kSizeOption) && (!remaster || f.remaster) && other.width == size.width &&
             other.height == size.height;
    };
    parts.push_back(FormatKinds(same, "and") + " " + text);
  }
  return JoinedList(parts, "and");
}

// --quality's range for each codec that takes it, for its help: ".avif 0
// to 63 (default 16; 0 lossless), .mp4 0 to 51 (18; 0 lossless H.264 4:4:4)
// or with --codec av1 1 to 63 (30), .webm 1 to 63 (30)".
std::string QualityRanges() {
  std::string text;
  for (const RecordingFormat& format : RecordingFormats()) {
    if (!format.Takes(kQualityOption)) continue;
    text += (text.empty() ? "" : ", ") + std::string(format.ending);
    bool first = true;
    for (const FormatCodec& codec : format.codecs) {
      text += first ? " " : " or with --codec " + std::string(codec.name) + " ";
      text += std::to_string(codec.minQuality) + " to " + std::to_string(codec.maxQuality) + " (" +
              (text.find("default") == std::string::npos ? "default " : "") + std::to_string(codec.defaultQuality) +
              (codec.lossless.empty() ? "" : "; 0 " + std::string(codec.lossless)) + ")";
      first = false;
    }
  }
  return text;
}
int HighestQuality() {
  int highest = 0;
  for (const RecordingFormat& format : RecordingFormats()) {
    if (!format.Takes(kQualityOption)) continue;
    for (const FormatCodec& codec : format.codecs) highest = std::max(highest, codec.maxQuality);
  }
  return highest;
}

// The codecs --codec chooses among, over every format that takes it.
std::vector<std::string> CodecChoices() {
  std::vector<std::string> names;
  for (const RecordingFormat& format : RecordingFormats()) {
    if (!format.Takes(kCodecOption)) continue;
    for (const FormatCodec& codec : format.codecs) {
      if (std::find(names.begin(), names.end(), codec.name) == names.end()) names.emplace_back(codec.name);
    }
  }
  return names;
}

// --record's values for its help: "FILE.gif, .webp, ... or - (...)".
std::string RecordHelp() {
  std::vector<std::string> values;
  std::string standardOutput;
  for (const RecordingFormat& format : RecordingFormats()) {
    values.push_back((values.empty() ? "FILE" : "") + std::string(format.ending));
    if (format.standardOutput) standardOutput = "- (" + std::string(format.name) + " on standard output)";
  }
  if (!standardOutput.empty()) values.push_back(standardOutput);
  return "record the run: " + JoinedList(values, "or") + "; the formats are listed below";
}

// The formats, for the end of --help.
std::string FormatsHelp() {
  std::string text = "recording formats (--record FILE.ENDING):\n";
  for (const RecordingFormat& format : RecordingFormats()) {
    std::string name = "  FILE" + std::string(format.ending) + (format.standardOutput ? " or -" : "");
    name.resize(std::max<std::size_t>(name.size() + 1, OptionTable::kHelpColumn), ' ');
    text += name + std::string(format.help) + (format.remaster ? "" : " (the exact view)") + "\n";
  }
  return text;
}

// The options every run has: their names, the shapes of their values, what
// they do (and their defaults), what values they take and how they are
// read. The hosts' own follow, each under its heading; then the files.
void DeclareRun(OptionTable& table, Options& options) {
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
  table.Flag("--stats", "at the end: the frames shown, the time, the rate", options.stats);
  table.Flag("--loop", "after the last frame fly again, until a key", options.loop);

  table.Group("view");
  table.Value("--view", "classic|remaster",
              "the exact screen (default) or the remastered view at any size; F2 switches", "classic or remaster",
              [&options](const std::string& text) {
                options.viewGiven = true;
                return ReadView(text, options.view);
              });
  table.Flag("--widescreen", "with --view remaster: the band across all the width", options.widescreen);
  table.Flag("--fill", "with --view remaster: the plane fills the whole picture, down to the horizon", options.fill);
  table.Flag("--endless", "with --view remaster: fly on for ever, the eye's height swinging every 87 s",
             options.endless);
  table.Value("--scaling", "smooth|integer",
              "the exact screen scaled to 4:3 smoothly (default), or by whole numbers only; F4 switches",
              "smooth or integer", [&options](const std::string& text) {
                int choice = 0;
                if (!ReadChoice(text, {"smooth", "integer"}, choice)) return false;
                options.scaling = choice == 1 ? Scaling::kInteger : Scaling::kSmooth;
                options.scalingGiven = true;
                return true;
              });
}

void DeclareFiles(OptionTable& table, Options& options) {
  table.Group("files");
  table.Value(
      "--screenshot", "N:FILE.png",
      "write the screen after frame N (" + std::to_string(kFirstFrame) + " to " + std::to_string(kLastFrame) +
          ") as a PNG; repeatable (remastered view: N as 250.25, RGB at --size; --endless: N up to 2000000000)",
      "N:FILE.png with N a frame from " + std::to_string(kFirstFrame) + " to " + std::to_string(kLastFrame) +
          " (--endless: to 2000000000)",
      [&options](const std::string& text, std::string& wrong) {
        ScreenshotRequest request;
        if (!ReadScreenshot(text, request, wrong)) return false;
        options.screenshots.push_back(request);
        return true;
      },
      OptionTable::Repeat::kMany);
  table.Value("--record", "FILE", RecordHelp(), RecordValues(),
              [&options](const std::string& text, std::string& wrong) {
                const RecordingFormat* format = FormatForPath(text);
                options.record = text;
                options.recordFormat = format != nullptr ? format->id : RecordFormat::kNone;
                if (format == nullptr) wrong = WrongRecording(text);
                return format != nullptr;
              });
  table.Value("--size", "WxH",
              "the picture recorded (" + TakenBy(kSizeOption) + ") or, remastered, screenshot, 4:3 inside (default: " +
                  DefaultSizes(false) + "; remastered: " + DefaultSizes(true) + ", screenshots 1920x1440)",
              "a size from 320x240 to 7680x5760, or 320x200 for the bare screen",
              [&options](const std::string& text, std::string& wrong) {
                return ReadSize(text, options.recordWidth, options.recordHeight, wrong);
              });
  // The least rate is the finest step of the rate's fraction (thousandths).
  table.Value("--output-fps", "N",
              "a constant N pictures a second, 0.001 to 1000 (" + TakenBy(kOutputFpsOption) +
                  "; default: one a refresh, remastered 60; the remastered view in --terminal: at most 60)",
              "a rate from 0.001 to 1000 (pictures a second)", [&options](const std::string& text) {
                double rate = 0;
                if (!ReadDecimal(text, 0, 1000, rate) || !(rate >= 0.001)) return false;
                options.outputFps = rate;
                return true;
              });
  table.Value("--quality", "N", "constant quality (CRF): " + QualityRanges(),
              "a whole number from 0 (best) to " + std::to_string(HighestQuality()),
              [&options](const std::string& text) { return ReadWhole(text, 0, HighestQuality(), options.quality); });
  const std::vector<std::string> codecs = CodecChoices();
  std::string codecShape;
  for (const std::string& name : codecs) codecShape += (codecShape.empty() ? "" : "|") + name;
  table.Value("--codec", codecShape,
              "the " + FormatEndings(TakesOption(kCodecOption), "and") + "'s codec: " + JoinedList(codecs, "or") +
                  " (default " + codecs.front() + "; av1: 10-bit AV1 for current browsers)",
              JoinedList(codecs, "or"), [&options, codecs](const std::string& text) {
                if (std::find(codecs.begin(), codecs.end(), text) == codecs.end()) return false;
                options.codec = text;
                return true;
              });
  table.Value("--gif-frames", "real|all", "real: every second frame, at real speed (default); all: every one at 2 cs",
              "real or all", [&options](const std::string& text) {
                int choice = 0;
                if (!ReadChoice(text, {"real", "all"}, choice)) return false;
                options.gifAllFrames = choice == 1;
                return true;
              });
  table.Value("--export-map", "FILE.png", "write the finished 256x256 cloud map as a seamless PNG tile", "FILE.png",
              [&options](const std::string& text, std::string& wrong) {
                options.exportMap = text;
                wrong = WrongEnding(text, ".png");
                return wrong.empty();
              });
}

// What a recording option given to a format that doesn't take it adds to
// its line, after "OPTION is for KINDS recordings"; {others} names the
// formats that don't take it.
std::string_view RefusalTail(RecordingOption option) {
  switch (option) {
    case kSizeOption:
      return "; a {others} recording keeps the 320x200 screen";
    case kQualityOption:
      return "; the others are lossless";
    case kOutputFpsOption:
    case kGifFramesOption:
    case kCodecOption:
      break;
  }
  return {};
}

// The recording's options against its format (formats.h): each only for
// the formats that take it, with the values each takes; fills in the
// format's default size.
std::string CheckRecording(const OptionTable& table, Options& options) {
  const RecordingFormat* format = FormatOf(options.recordFormat);
  const bool remaster = options.view == ViewKind::kRemaster;
  // A host that draws the remastered view at its own rate takes --output-fps
  // as its cap.
  const bool liveRate = remaster && options.host != nullptr && options.host->liveRate;
  for (const RecordingOptionName& option : kRecordingOptions) {
    // In the remastered view --size is also the screenshots' size.
    const bool sizeOfShots = remaster && option.option == kSizeOption;
    const bool hostRate = liveRate && option.option == kOutputFpsOption;
    if (format == nullptr && table.Given(std::string(option.name)) && !sizeOfShots && !hostRate) {
      return std::string(option.name) + " needs --record";
    }
  }
  if (remaster && table.Given("--size") && options.recordWidth == kScreenWidth &&
      options.recordHeight == kScreenHeight) {
    return "--size 320x200 is the exact view's bare screen; the remastered view takes 320x240 to 7680x5760";
  }
  if (table.Given("--size") && remaster) {
    options.pictureWidth = options.recordWidth;
    options.pictureHeight = options.recordHeight;
  }
  if (!table.Given("--size")) {
    // The remastered view has no bare screen: its pictures are a video's.
    const PictureSize size = format == nullptr ? (remaster ? kVideoSize : kBareScreenSize)
                             : remaster        ? format->remasterSize
                                               : format->exactSize;
    options.recordWidth = size.width;
    options.recordHeight = size.height;
  }
  if (format == nullptr) return {};
  if (remaster && !format->remaster) {
    return "--record " + options.record + " keeps the exact screen; record the remastered view as " +
           FormatEndings([](const RecordingFormat& f) { return f.remaster; }, "or");
  }
  if (!format->module.empty() && !ModuleBuilt(format->module)) {
    return "--record " + options.record + ": " + std::string(format->unbuilt);
  }
  const bool bare = options.recordWidth == kScreenWidth && options.recordHeight == kScreenHeight;
  for (const RecordingOptionName& option : kRecordingOptions) {
    // Every format takes its own bare screen.
    const bool given = table.Given(std::string(option.name)) && !(option.option == kSizeOption && bare);
    if (!given || format->Takes(option.option)) continue;
    std::string tail(RefusalTail(option.option));
    if (const auto at = tail.find("{others}"); at != std::string::npos) {
      tail.replace(at, 8, FormatKinds([&option](const RecordingFormat& f) { return !f.Takes(option.option); }, "or"));
    }
    return std::string(option.name) + " is for " + FormatKinds(TakesOption(option.option), "and") + " recordings" +
           tail;
  }
  if (format->evenSize && (options.recordWidth % 2 != 0 || options.recordHeight % 2 != 0)) {
    return "--size " + std::to_string(options.recordWidth) + "x" + std::to_string(options.recordHeight) + ": a " +
           FormatEndings([](const RecordingFormat& f) { return f.evenSize; }, "or") +
           " picture needs an even width and height";
  }
  // The remastered view renders any moment: a smooth rate of its own.
  if (remaster && !options.outputFps && format->remasterRate > 0) options.outputFps = format->remasterRate;
  const FormatCodec* codec = format->CodecNamed(options.codec);
  if (codec == nullptr) return {};
  const std::string codecName =
      std::string(format->ending) + (table.Given("--codec") ? " in " + std::string(codec->name) : "");
  if (table.Given("--quality") && (options.quality < codec->minQuality || options.quality > codec->maxQuality)) {
    return "--quality for a " + codecName + " takes " + std::to_string(codec->minQuality) + " (best) to " +
           std::to_string(codec->maxQuality) + ", not " + std::to_string(options.quality);
  }
  if (codec->name == "h264") {
    const double rate = options.outputFps                 ? *options.outputFps
                        : options.fps && options.fpsGiven ? *options.fps
                                                          : kVgaRefreshHz;
    const std::string size = "--size " + SizeText({options.recordWidth, options.recordHeight});
    if (H264Macroblocks(options.recordWidth, options.recordHeight) >
        kH264Levels[std::size(kH264Levels) - 1].maxFrameMacroblocks) {
      return size +
             " is past every H.264 level (at most 139264 macroblocks, such as 7680x4320); use a smaller --size or "
             "--codec av1";
    }
    if (H264LevelFor(options.recordWidth, options.recordHeight, rate) == 0) {
      char text[32];
      std::snprintf(text, sizeof text, "%.10g", rate);
      return size + " at " + text +
             " pictures a second is past every H.264 level (at most 16711680 macroblocks a second); use a smaller "
             "--size, a lower rate or --codec av1";
    }
  }
  return {};
}

// The chooser of `host` first given, or empty for none.
std::string_view GivenChooser(const OptionTable& table, const HostRow& host) {
  for (const std::string_view chooser : host.choosers) {
    if (!chooser.empty() && table.Given(std::string(chooser))) return chooser;
  }
  return {};
}

// The options each host declared, by the host's position in the table.
using OwnOptions = std::vector<std::vector<std::string>>;

// The host the options choose, or the line that says why they choose none:
// two hosts at once, or an option of one host's own given to another.
std::string ChooseHost(const OptionTable& table, HostRows hosts, const OwnOptions& own, Options& options) {
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (!GivenChooser(table, *hosts[i]).empty()) chosen.push_back(i);
  }
  if (chosen.size() > 1) {
    const HostRow& first = *hosts[chosen[0]];
    const HostRow& second = *hosts[chosen[1]];
    const std::string_view firstChooser = GivenChooser(table, first);
    const std::string_view secondChooser = GivenChooser(table, second);
    if (first.clash != nullptr) return first.clash(firstChooser, secondChooser);
    if (second.clash != nullptr) return second.clash(secondChooser, firstChooser);
    return std::string(firstChooser) + " and " + std::string(secondChooser) + " are two ways to run; choose one";
  }
  std::size_t host = hosts.size();
  if (!chosen.empty()) {
    host = chosen[0];
  } else {
    for (std::size_t i = 0; i < hosts.size() && host == hosts.size(); ++i) {
      if (hosts[i]->choosers[0].empty()) host = i;
    }
  }
  if (host == hosts.size()) return "choose a way to run";
  const std::string_view chooser = GivenChooser(table, *hosts[host]);
  for (std::size_t owner = 0; owner < hosts.size(); ++owner) {
    if (owner == host) continue;
    const HostRow& row = *hosts[owner];
    for (const std::string& option : own[owner]) {
      if (!table.Given(option)) continue;
      if (row.elsewhere != nullptr) return row.elsewhere(option, *hosts[host], chooser);
      return option + " is for " + std::string(row.choosers[0]) + " runs only";
    }
  }
  options.host = hosts[host];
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
std::string CheckCombinations(const OptionTable& table, HostRows hosts, const OwnOptions& own, Options& options) {
  ScreensaverDefaults(table, options);
  if (std::string problem = ChooseHost(table, hosts, own, options); !problem.empty()) return problem;
  if ((options.loop || options.host->loops) && options.recordFormat != RecordFormat::kNone) {
    return "a looping run never ends, so it can't be recorded; leave out --record";
  }
  if (options.endless && options.recordFormat != RecordFormat::kNone) {
    return "an endless run never ends, so it can't be recorded; leave out --record";
  }
  if (std::string problem = CheckRecording(table, options); !problem.empty()) return problem;
  if (options.host->check != nullptr) {
    if (std::string problem = options.host->check(table, options); !problem.empty()) return problem;
  }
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
// table reads the choosers of a host that takes them so as their two-dash
// forms.
std::vector<std::string> WithOneDashSpellings(int argc, const char* const* argv, HostRows hosts) {
  std::vector<std::string> arguments(argv, argv + argc);
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--") break;
    for (const HostRow* host : hosts) {
      for (const std::string_view chooser : host->choosers) {
        if (host->oneDash && !chooser.empty() && arguments[i] == chooser.substr(1)) arguments[i].insert(0, "-");
      }
    }
  }
  return arguments;
}

// How every line of ParseCommandLine's `err` starts.
constexpr std::string_view kErrorPrefix = "cloudplane: ";

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, HostRows hosts) {
  Options options;
  options.freeMemory = VirtualPc::kDefaultFreeMemory;
  OptionTable table(kAbout, FormatsHelp() + "\n" + kFooter, std::string("cloudplane ") + CLOUDPLANE_VERSION);
  DeclareRun(table, options);
  OwnOptions own;
  for (const HostRow* host : hosts) {
    table.Group(std::string(host->heading));
    const std::size_t first = table.Declared();
    host->declare(table, options);
    own.push_back(table.NamesSince(first));
  }
  DeclareFiles(table, options);
  // Hidden: the options and the formats as data, for the shell completions
  // and the manual page built from them.
  bool listOptions = false;
  bool listFormats = false;
  table.HiddenFlag("--list-options", listOptions);
  table.HiddenFlag("--list-formats", listFormats);
  const std::vector<std::string> arguments = WithOneDashSpellings(argc, argv, hosts);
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
  if (listFormats) return {kExitOk, ListFormats(), {}};
  const std::string problem = CheckCombinations(table, hosts, own, options);
  if (!problem.empty()) return {kExitUsage, {}, OptionTable::RefusalLine(problem)};
  if (!options.fpsGiven && options.host->paced) options.fps = kVgaRefreshHz;
  return {std::move(options), {}, {}};
}

std::variant<Options, int> ParseOptions(int argc, char** argv, HostRows hosts) {
  CommandLine parsed = ParseCommandLine(argc, argv, hosts);
  const auto* options = std::get_if<Options>(&parsed.result);
  if (options != nullptr && options->RecordsToStandardOutput() && isatty(STDOUT_FILENO) == 1) {
    // Raw video would flood the terminal with hundreds of megabytes.
    parsed = {
        kExitUsage, {}, OptionTable::RefusalLine("--record -: standard output is a terminal; pipe it into a program")};
  }
  // The help and the listings (which the build makes the manual page and the
  // completions from) are written in full or the run fails: a full disk or
  // a closed pipe is a failure, not a truncated text and exit 0.
  if (!parsed.out.empty()) {
    errno = 0;
    if (std::fwrite(parsed.out.data(), 1, parsed.out.size(), stdout) != parsed.out.size() || std::fflush(stdout) != 0) {
      PrintError(CannotWrite("-", std::strerror(errno != 0 ? errno : EIO)));
      return kExitFailure;
    }
  }
  // The refusal's line, which may quote what was given, through PrintError,
  // which shows its control characters escaped.
  if (parsed.err.starts_with(kErrorPrefix) && parsed.err.ends_with('\n')) {
    PrintError(std::string_view(parsed.err).substr(kErrorPrefix.size(), parsed.err.size() - kErrorPrefix.size() - 1));
  } else if (!parsed.err.empty()) {
    PrintError(parsed.err);
  }
  return std::move(parsed.result);
}

}  // namespace cloudplane
