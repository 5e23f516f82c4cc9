#include "host/process/options.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace cloudplane {
namespace {

CommandLine Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "cloudplane");
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ParseCommandLineTest, HandsBackTheResultAndTheTextOfEachStream) {
  struct Case {
    std::vector<const char*> arguments;
    int exitCode;  // -1: options
    const char* outMentions;
    const char* errMentions;
  };
  const Case kCases[] = {
      {{"--headless", "--screenshot", "0:a.png"}, -1, nullptr, nullptr},
      {{"--help"}, 0, "--free-memory", nullptr},
      {{"--version"}, 0, "cloudplane ", nullptr},
      {{"--scale", "17"}, 2, nullptr, "--scale"},
      {{"--screenshot", "1552:a.png"}, 2, nullptr, "frame 1552 is outside"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments.front());
    const CommandLine parsed = Parse(c.arguments);
    if (c.exitCode < 0) {
      ASSERT_TRUE(std::holds_alternative<Options>(parsed.result));
    } else {
      ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
      EXPECT_EQ(std::get<int>(parsed.result), c.exitCode);
    }
    if (c.outMentions == nullptr) {
      EXPECT_EQ(parsed.out, "");
    } else {
      EXPECT_NE(parsed.out.find(c.outMentions), std::string::npos) << parsed.out;
    }
    if (c.errMentions == nullptr) {
      EXPECT_EQ(parsed.err, "");
    } else {
      EXPECT_TRUE(parsed.err.starts_with("cloudplane: ")) << parsed.err;
      EXPECT_TRUE(parsed.err.ends_with(" (try --help)\n")) << parsed.err;
      EXPECT_NE(parsed.err.find(c.errMentions), std::string::npos) << parsed.err;
    }
  }
}

// The recording's format from its name, its size, rate and quality, and
// the combinations refused (exit 2, one line naming the option).
TEST(ParseCommandLineTest, RecordingFormatSizeAndRate) {
  struct Case {
    std::vector<const char*> arguments;
    RecordFormat format;  // kNone: refused
    int width;
    int height;
    const char* errMentions;
  };
  const Case kCases[] = {
      {{"--record", "a.gif"}, RecordFormat::kGif, 320, 200, nullptr},
      {{"--record", "-"}, RecordFormat::kRaw, 320, 200, nullptr},
      {{"--record", "a.webp"}, RecordFormat::kWebp, 320, 200, nullptr},
      {{"--record", "a.webp", "--size", "640x480"}, RecordFormat::kWebp, 640, 480, nullptr},
      {{"--record", "a.mp4"}, RecordFormat::kMp4, 1440, 1080, nullptr},
      {{"--record", "a.webm", "--size", "7680x5760", "--quality", "63"}, RecordFormat::kWebm, 7680, 5760, nullptr},
      {{"--record", "a.mkv", "--size", "321x241", "--output-fps", "59.94"}, RecordFormat::kMkv, 321, 241, nullptr},
      {{"--record", "a.mp4", "--size", "320x200"}, RecordFormat::kMp4, 320, 200, nullptr},
      {{"--record", "a.avi"}, RecordFormat::kNone, 0, 0, "does not end in .gif, .webp, .mp4"},
      {{"--record", "a.mp4", "--size", "319x240"}, RecordFormat::kNone, 0, 0, "outside 320x240 ... 7680x5760"},
      {{"--record", "a.mp4", "--size", "7682x5760"}, RecordFormat::kNone, 0, 0, "outside"},
      {{"--record", "a.mp4", "--size", "640"}, RecordFormat::kNone, 0, 0, "expected WxH"},
      {{"--record", "a.mp4", "--size", "641x480"}, RecordFormat::kNone, 0, 0, "even width and height"},
      {{"--record", "a.gif", "--size", "640x480"}, RecordFormat::kNone, 0, 0, "keeps the 320x200 screen"},
      {{"--record", "a.gif", "--output-fps", "60"}, RecordFormat::kNone, 0, 0, "--output-fps is for"},
      {{"--record", "a.mp4", "--output-fps", "0"}, RecordFormat::kNone, 0, 0, "--output-fps"},
      {{"--record", "a.mp4", "--output-fps", "1001"}, RecordFormat::kNone, 0, 0, "at most 1000"},
      {{"--record", "a.mp4", "--quality", "52"}, RecordFormat::kNone, 0, 0, "0 (best) ... 51"},
      {{"--record", "a.webp", "--quality", "10"}, RecordFormat::kNone, 0, 0, "the others are lossless"},
      {{"--record", "a.gif", "--gif-frames", "some"}, RecordFormat::kNone, 0, 0, "expected 'real' or 'all'"},
      {{"--size", "640x480"}, RecordFormat::kNone, 0, 0, "need --record"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.arguments[1]) + (c.arguments.size() > 2 ? std::string(" ") + c.arguments[2] : ""));
    const CommandLine parsed = Parse(c.arguments);
    if (c.format == RecordFormat::kNone) {
      ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
      EXPECT_EQ(std::get<int>(parsed.result), 2);
      EXPECT_NE(parsed.err.find(c.errMentions), std::string::npos) << parsed.err;
      EXPECT_EQ(parsed.err.find('\n'), parsed.err.size() - 1) << parsed.err;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
    const auto& options = std::get<Options>(parsed.result);
    EXPECT_EQ(options.recordFormat, c.format);
    EXPECT_EQ(options.recordWidth, c.width);
    EXPECT_EQ(options.recordHeight, c.height);
  }
}

}  // namespace
}  // namespace cloudplane
