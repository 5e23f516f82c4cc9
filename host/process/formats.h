// The recording formats: every format --record writes, one row each in
// kRecordingFormats (formats.cc), and everything else about them read from
// there: the file endings the option takes and the shells offer, the lines
// that refuse an option a format does not take, the defaults of its picture,
// the formats in --help and in the manual page (--list-formats), and which
// writer the capture layer opens for it (host/capture/format_writers.cc,
// keyed by the row's RecordFormat).
//
//   const RecordingFormat* format = FormatForPath("flight.webm");  // the row, or nullptr
//   if (format->Takes(kQualityOption)) ...
//   FormatList(TakesOption(kSizeOption), "and")   // ".webp and video"
//   const FormatCodec& codec = format->CodecNamed("av1");  // --codec's choice, its quality range
//
// HACKING.md says how to add a format.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace cloudplane {

// A format's key: the options' result, and where the writers' table looks
// it up.
enum class RecordFormat : std::uint8_t { kNone, kGif, kRaw, kWebp, kAvif, kMp4, kWebm, kMkv };

// The options of a recording that only some formats take, as bits.
enum RecordingOption : unsigned {
  kSizeOption = 1u << 0,       // --size WxH
  kOutputFpsOption = 1u << 1,  // --output-fps N
  kQualityOption = 1u << 2,    // --quality N
  kGifFramesOption = 1u << 3,  // --gif-frames real|all
  kCodecOption = 1u << 4,      // --codec NAME
};

// Each of them by name, in the order the option table declares them.
struct RecordingOptionName {
  RecordingOption option;
  std::string_view name{};
};
inline constexpr RecordingOptionName kRecordingOptions[] = {{kSizeOption, "--size"},
                                                            {kOutputFpsOption, "--output-fps"},
                                                            {kQualityOption, "--quality"},
                                                            {kGifFramesOption, "--gif-frames"},
                                                            {kCodecOption, "--codec"}};

// What a build without the video module (no FFmpeg found) says of a video.
inline constexpr char kNoVideoFiles[] = "this build writes no video files; use .gif, .webp or --record - | ffmpeg";

// A picture's size in pixels.
struct PictureSize {
  int width = 0;
  int height = 0;
};
// The bare 320x200 screen, and the video's default size.
inline constexpr PictureSize kBareScreenSize{320, 200};
inline constexpr PictureSize kVideoSize{1440, 1080};

// A codec a format can be written with (--codec chooses among a format's,
// the first is its default): its name, the constant quality (--quality) it
// takes and its default, and whether its pictures have 10 bits a channel.
struct FormatCodec {
  std::string_view name{};
  int minQuality = 0;
  int maxQuality = 0;
  int defaultQuality = 0;
  bool deep = false;
  // What --quality 0 makes, where it is lossless (for --help); empty else.
  std::string_view lossless{};
};

struct RecordingFormat {
  RecordFormat id = RecordFormat::kNone;
  // Its name in --list-formats and the manual page's parts ("gif").
  std::string_view name{};
  // The file ending that chooses it (".gif").
  std::string_view ending{};
  // "-" chooses it too, and writes it to standard output.
  bool standardOutput = false;
  // How the lines name it among formats of its kind: ".gif", "raw",
  // "video". A line names a kind when every format of it is meant, else
  // the formats' endings.
  std::string_view kind{};
  // Whether it records the remastered view (every format records the exact
  // one).
  bool remaster = false;
  // The RecordingOption bits it takes.
  unsigned options = 0;
  // The picture's size when --size is not given, in the exact view and in
  // the remastered one.
  PictureSize exactSize = kBareScreenSize;
  PictureSize remasterSize = kVideoSize;
  // Pictures a second in the remastered view when --output-fps is not
  // given; 0: one a refresh, as in the exact view.
  int remasterRate = 0;
  // Its picture needs an even width and height.
  bool evenSize = false;
  // The codecs it is written with, the default first (with kQualityOption
  // their quality ranges; with kCodecOption --codec chooses one).
  std::span<const FormatCodec> codecs{};
  // The module that writes it (a ModuleName, host/process/module_table.h), or
  // empty when the program writes it itself.
  std::string_view module{};
  // What a build without that module says when the format is asked for.
  std::string_view unbuilt{};
  // What it is, for --help and the manual page: a phrase, lower case.
  std::string_view help{};

  bool Takes(RecordingOption option) const { return (options & option) != 0; }
  // The codec called `name` (empty: the default); nullptr when it has none
  // of that name.
  const FormatCodec* CodecNamed(std::string_view codecName) const;
};

// Every format, in the order the lines list them.
std::span<const RecordingFormat> RecordingFormats();

// The row of `id`; nullptr for kNone.
const RecordingFormat* FormatOf(RecordFormat id);

// The row whose ending `path` has ("-" for the one that writes to standard
// output); nullptr when none has.
const RecordingFormat* FormatForPath(std::string_view path);

// The formats `chosen` picks, named as the lines name them: a kind whose
// every format is chosen by the kind ("video"), the others by their endings,
// in the table's order, joined with commas and the last `conjunction`:
// ".webp and video", ".mp4 or .webm".
using FormatPredicate = std::function<bool(const RecordingFormat&)>;
std::string FormatKinds(const FormatPredicate& chosen, std::string_view conjunction);
// The same, each by its ending: ".webp, .mp4, .webm or .mkv".
std::string FormatEndings(const FormatPredicate& chosen, std::string_view conjunction);
// The values --record takes, each as FILE.ENDING, "-" last:
// "FILE.gif, FILE.webp, ..., FILE.rgb or -".
std::string RecordValues();

inline FormatPredicate TakesOption(RecordingOption option) {
  return [option](const RecordingFormat& format) { return format.Takes(option); };
}

// "a", "a and b", "a, b and c".
std::string JoinedList(std::span<const std::string> items, std::string_view conjunction);

// The formats as data, one line each, fields apart by tabs:
//   NAME  ENDINGS  VIEWS  OPTIONS  MODULE  HELP
// ENDINGS ".gif" or ".rgb -"; VIEWS "classic" or "classic remaster";
// OPTIONS the recording options it takes, apart by spaces ("--size
// --output-fps"); MODULE the module's name or "-".
std::string ListFormats();

}  // namespace cloudplane
