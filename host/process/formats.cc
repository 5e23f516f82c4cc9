#include "host/process/formats.h"

#include <algorithm>
#include <vector>

namespace cloudplane {
namespace {

// The codecs, each format's default first. SVT-AV1's CRF runs from 1 (its
// 0 means "unset"); x264's 0 is lossless, made as RGB (High 4:4:4
// Predictive) so that it decodes to exactly the pictures; libavif's
// quantizer 0 with the colours unconverted (4:4:4, identity matrix) is
// lossless too.
constexpr FormatCodec kAv1Video{.name = "av1", .minQuality = 1, .maxQuality = 63, .defaultQuality = 30, .deep = true};
constexpr FormatCodec kMp4Codecs[] = {
    {.name = "h264", .minQuality = 0, .maxQuality = 51, .defaultQuality = 18, .lossless = "lossless H.264 4:4:4"},
    kAv1Video};
constexpr FormatCodec kWebmCodecs[] = {kAv1Video};
constexpr FormatCodec kMkvCodecs[] = {{.name = "ffv1"}};
constexpr FormatCodec kAvifCodecs[] = {
    {.name = "av1", .minQuality = 0, .maxQuality = 63, .defaultQuality = 16, .deep = true, .lossless = "lossless"}};
constexpr FormatCodec kWebpCodecs[] = {{.name = "webp"}};

constexpr RecordingFormat kFormats[] = {
    {.id = RecordFormat::kGif,
     .name = "gif",
     .ending = ".gif",
     .kind = ".gif",
     .options = kSizeOption | kGifFramesOption,
     .help = "an animated GIF with the program's palette, looping: for chats and old tools"},
    {.id = RecordFormat::kWebp,
     .name = "webp",
     .ending = ".webp",
     .kind = ".webp",
     .remaster = true,
     .options = kSizeOption | kOutputFpsOption,
     .remasterRate = 60,
     .codecs = kWebpCodecs,
     .module = "webp",
     .unbuilt = "this build writes no .webp files; use .gif or a video",
     .help = "a lossless animated WebP, looping: exact colours for a page"},
    {.id = RecordFormat::kAvif,
     .name = "avif",
     .ending = ".avif",
     .kind = ".avif",
     .remaster = true,
     .options = kSizeOption | kOutputFpsOption | kQualityOption,
     .exactSize = {640, 480},
     .remasterSize = {1280, 960},
     .remasterRate = 60,
     .codecs = kAvifCodecs,
     .module = "avif",
     .unbuilt = "this build writes no .avif files; use .webp, .gif or a video",
     .help = "an animated 10-bit AVIF, looping: small, for chats and pages"},
    {.id = RecordFormat::kMp4,
     .name = "mp4",
     .ending = ".mp4",
     .kind = "video",
     .remaster = true,
     .options = kSizeOption | kOutputFpsOption | kQualityOption | kCodecOption,
     .exactSize = kVideoSize,
     .remasterRate = 60,
     .evenSize = true,
     .codecs = kMp4Codecs,
     .module = "video",
     .unbuilt = kNoVideoFiles,
     .help = "H.264 video (CRF), plays while it downloads: for every phone and video site; --codec av1: 10-bit AV1"},
    {.id = RecordFormat::kWebm,
     .name = "webm",
     .ending = ".webm",
     .kind = "video",
     .remaster = true,
     .options = kSizeOption | kOutputFpsOption | kQualityOption,
     .exactSize = kVideoSize,
     .remasterRate = 60,
     .evenSize = true,
     .codecs = kWebmCodecs,
     .module = "video",
     .unbuilt = kNoVideoFiles,
     .help = "10-bit AV1 video (CRF), for pages and current browsers"},
    {.id = RecordFormat::kMkv,
     .name = "mkv",
     .ending = ".mkv",
     .kind = "video",
     .remaster = true,
     .options = kSizeOption | kOutputFpsOption,
     .exactSize = kVideoSize,
     .remasterRate = 60,
     .codecs = kMkvCodecs,
     .module = "video",
     .unbuilt = kNoVideoFiles,
     .help = "lossless FFV1 video that decodes to exactly the pictures: the archive"},
    {.id = RecordFormat::kRaw,
     .name = "raw",
     .ending = ".rgb",
     .standardOutput = true,
     .kind = "raw",
     .help = "raw rgb24 video, 320x200 a frame; - writes it to standard output"},
};

constexpr std::string_view kStandardOutput = "-";

// Whether the file's name, past its folders, is a name and then `ending`.
bool NameEndsWith(std::string_view path, std::string_view ending) {
  const std::string_view name = path.substr(path.rfind('/') + 1);
  return name.size() > ending.size() && name.ends_with(ending);
}

}  // namespace

std::span<const RecordingFormat> RecordingFormats() { return kFormats; }

const FormatCodec* RecordingFormat::CodecNamed(std::string_view codecName) const {
  if (codecs.empty()) return nullptr;
  if (codecName.empty()) return &codecs.front();
  for (const FormatCodec& codec : codecs) {
    if (codec.name == codecName) return &codec;
  }
  return nullptr;
}

const RecordingFormat* FormatOf(RecordFormat id) {
  for (const RecordingFormat& format : kFormats) {
    if (format.id == id) return &format;
  }
  return nullptr;
}

const RecordingFormat* FormatForPath(std::string_view path) {
  for (const RecordingFormat& format : kFormats) {
    if (path == kStandardOutput ? format.standardOutput : NameEndsWith(path, format.ending)) return &format;
  }
  return nullptr;
}

std::string JoinedList(std::span<const std::string> items, std::string_view conjunction) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && i + 1 == items.size()) {
      text.append(" ").append(conjunction).append(" ");
    } else if (i > 0) {
      text.append(", ");
    }
    text += items[i];
  }
  return text;
}

std::string FormatKinds(const FormatPredicate& chosen, std::string_view conjunction) {
  std::vector<std::string> names;
  for (const RecordingFormat& format : kFormats) {
    if (!chosen(format)) continue;
    bool wholeKind = true;
    for (const RecordingFormat& other : kFormats) {
      if (other.kind == format.kind && !chosen(other)) wholeKind = false;
    }
    const std::string name(wholeKind ? format.kind : format.ending);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return JoinedList(names, conjunction);
}

std::string FormatEndings(const FormatPredicate& chosen, std::string_view conjunction) {
  std::vector<std::string> names;
  for (const RecordingFormat& format : kFormats) {
    if (chosen(format)) names.emplace_back(format.ending);
  }
  return JoinedList(names, conjunction);
}

std::string RecordValues() {
  std::vector<std::string> values;
  for (const RecordingFormat& format : kFormats) values.push_back(std::string("FILE").append(format.ending));
  for (const RecordingFormat& format : kFormats) {
    if (format.standardOutput) values.emplace_back(kStandardOutput);
  }
  return JoinedList(values, "or");
}

std::string ListFormats() {
  std::string list;
  for (const RecordingFormat& format : kFormats) {
    std::string options;
    for (const RecordingOptionName& known : kRecordingOptions) {
      if (!format.Takes(known.option)) continue;
      if (!options.empty()) options += ' ';
      options += known.name;
    }
    list += std::string(format.name) + '\t' + std::string(format.ending) + (format.standardOutput ? " -" : "") + '\t' +
            (format.remaster ? "classic remaster" : "classic") + '\t' + options + '\t' +
            (format.module.empty() ? std::string("-") : std::string(format.module)) + '\t' + std::string(format.help) +
            '\n';
  }
  return list;
}

}  // namespace cloudplane
