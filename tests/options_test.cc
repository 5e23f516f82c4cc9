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

}  // namespace
}  // namespace cloudplane
