// The recording formats' table and the writers' table beside it: every
// format a file name chooses has its writer, of the kind its options need.
#include "host/process/formats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/capture/format_writers.h"
#include "host/process/module_table.h"

namespace cloudplane {
namespace {

TEST(FormatsTest, EveryFormatHasOneWriterOfItsKind) {
  std::set<RecordFormat> ids;
  std::set<std::string> endings;
  for (const RecordingFormat& format : RecordingFormats()) {
    SCOPED_TRACE(std::string(format.name));
    EXPECT_TRUE(ids.insert(format.id).second) << "a second row for one format";
    EXPECT_TRUE(endings.insert(std::string(format.ending)).second) << "an ending two formats share";
    EXPECT_TRUE(format.ending.starts_with(".") && !format.help.empty() && !format.kind.empty());
    int writers = 0;
    for (const FormatWriter& writer : FormatWriters()) {
      if (writer.format != format.id) continue;
      ++writers;
      // Exactly one way to write it: pictures at --size (which the classic
      // and the remastered recorder make), or every frame as it is.
      EXPECT_NE(writer.frames == nullptr, writer.pictures == nullptr);
      if (writer.pictures != nullptr) {
        EXPECT_TRUE(format.Takes(kSizeOption));
      }
      if (format.remaster) {
        EXPECT_NE(writer.pictures, nullptr) << "the remastered view is pictures";
      }
    }
    EXPECT_EQ(writers, 1);
    if (!format.module.empty()) {
      EXPECT_TRUE(ModuleBuilt(format.module)) << format.module;
      EXPECT_FALSE(format.unbuilt.empty()) << "no line for a build without " << format.module;
    }
    for (const FormatCodec& codec : format.codecs) {
      if (!format.Takes(kQualityOption)) continue;
      EXPECT_LE(codec.minQuality, codec.defaultQuality) << codec.name;
      EXPECT_GE(codec.maxQuality, codec.defaultQuality) << codec.name;
    }
    // --codec chooses among several; the default is the first.
    EXPECT_EQ(format.Takes(kCodecOption), format.codecs.size() > 1);
    if (!format.codecs.empty()) {
      EXPECT_EQ(format.CodecNamed(""), &format.codecs.front());
      EXPECT_EQ(format.CodecNamed("nothing"), nullptr);
    }
  }
  for (const FormatWriter& writer : FormatWriters()) EXPECT_NE(FormatOf(writer.format), nullptr);
}

TEST(FormatsTest, APathChoosesTheFormatOfItsEnding) {
  struct Case {
    const char* path;
    RecordFormat format;
  };
  constexpr Case kCases[] = {
      {"run.gif", RecordFormat::kGif},   {"a/b.c.webm", RecordFormat::kWebm}, {"-", RecordFormat::kRaw},
      {"run.rgb", RecordFormat::kRaw},   {".gif", RecordFormat::kNone},       {"run.GIF", RecordFormat::kNone},
      {"run.gif.", RecordFormat::kNone}, {"--", RecordFormat::kNone},         {"", RecordFormat::kNone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    const RecordingFormat* format = FormatForPath(c.path);
    EXPECT_EQ(format != nullptr ? format->id : RecordFormat::kNone, c.format);
  }
}

}  // namespace
}  // namespace cloudplane
