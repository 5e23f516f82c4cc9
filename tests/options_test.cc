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

// The remastered view's options: what they read, and the one line for each
// value or combination they refuse.
TEST(ParseCommandLineTest, RemasteredViewOptions) {
  struct Good {
    std::vector<const char*> arguments;
    bool widescreen;
    int width;
    int height;
    double moment;       // of the one screenshot
    std::int32_t frame;  // the frame it is written at
  };
  const Good kGood[] = {
      {{"--view", "remaster", "--screenshot", "250.25:a.png"}, false, 1920, 1440, 250.25, 251},
      {{"--view", "remaster", "--widescreen", "--size", "320x240", "--screenshot", "-1499:a.png"},
       true,
       320,
       240,
       -1499,
       -1499},
      {{"--view", "remaster", "--size", "7680x5760", "--screenshot", "1551:a.png"}, false, 7680, 5760, 1551, 1551},
      {{"--view", "remaster", "--screenshot", "-0.5:a.png"}, false, 1920, 1440, -0.5, 0},
      {{"--view", "classic", "--screenshot", "12:a.png"}, false, 1920, 1440, 0, 12},
  };
  for (const Good& c : kGood) {
    SCOPED_TRACE(c.arguments[3]);
    const CommandLine parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
    const Options& options = std::get<Options>(parsed.result);
    EXPECT_EQ(options.widescreen, c.widescreen);
    EXPECT_EQ(options.pictureWidth, c.width);
    EXPECT_EQ(options.pictureHeight, c.height);
    ASSERT_EQ(options.screenshots.size(), 1u);
    EXPECT_EQ(options.screenshots[0].moment, c.moment);
    EXPECT_EQ(options.screenshots[0].frameCounter, c.frame);
    EXPECT_EQ(options.screenshots[0].path, "a.png");
  }

  struct Bad {
    std::vector<const char*> arguments;
    const char* mentions;
  };
  const Bad kBad[] = {
      {{"--view", "remastered"}, "--view: expected classic or remaster"},
      {{"--widescreen"}, "--widescreen needs --view remaster"},
      {{"--view", "classic", "--widescreen"}, "--widescreen needs --view remaster"},
      {{"--size", "1920x1080"}, "--size is the size of the remastered view's screenshots"},
      {{"--view", "remaster", "--size", "319x240"}, "--size: expected WxH from 320x240 to 7680x5760, got '319x240'"},
      {{"--view", "remaster", "--size", "320x239"}, "got '320x239'"},
      {{"--view", "remaster", "--size", "7681x5760"}, "got '7681x5760'"},
      {{"--view", "remaster", "--size", "1920x5761"}, "got '1920x5761'"},
      {{"--view", "remaster", "--size", "1920"}, "got '1920'"},
      {{"--view", "remaster", "--size", "1920x1080x2"}, "got '1920x1080x2'"},
      {{"--view", "remaster", "--size", "-1920x1080"}, "got '-1920x1080'"},
      {{"--view", "remaster", "--screenshot", "1551.01:a.png"}, "'1551.01' is not a frame counter from -1499 to 1551"},
      {{"--view", "remaster", "--screenshot", "-1499.5:a.png"}, "'-1499.5' is not a frame counter"},
      {{"--view", "remaster", "--screenshot", "nan:a.png"}, "'nan' is not a frame counter"},
      {{"--view", "remaster", "--screenshot", "2e2:a.png"}, "'2e2' is not a frame counter"},
      {{"--view", "remaster", "--screenshot", "250.25"}, "expected T:FILE.png"},
      {{"--view", "remaster", "--screenshot", "250.25:a.jpg"}, "'a.jpg' does not end in .png"},
      {{"--screenshot", "250.25:a.png"}, "'250.25' is not a frame number"},
      {{"--view", "remaster", "--record", "a.gif"}, "--record keeps the exact screen"},
  };
  for (const Bad& c : kBad) {
    SCOPED_TRACE(c.mentions);
    const CommandLine parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
    EXPECT_EQ(std::get<int>(parsed.result), 2);
    EXPECT_TRUE(parsed.err.starts_with("cloudplane: ")) << parsed.err;
    EXPECT_EQ(parsed.err.find('\n'), parsed.err.size() - 1) << parsed.err;
    EXPECT_NE(parsed.err.find(c.mentions), std::string::npos) << parsed.err;
  }
}

}  // namespace
}  // namespace cloudplane
