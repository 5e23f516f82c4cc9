#include "host/process/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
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
      {{"--terminal", "--loop"}, -1, nullptr, nullptr},
      {{"-root", "--loop"}, -1, nullptr, nullptr},
      {{"-window-id", "0x1f"}, -1, nullptr, nullptr},
      {{"--window-id", "0"}, 2, nullptr, "expected a window id"},
      {{"--window-id", "0x"}, 2, nullptr, "expected a window id"},
      {{"--terminal", "--headless"}, 2, nullptr, "two hosts"},
      {{"--root", "--headless"}, 2, nullptr, "leave out --headless"},
      {{"--window-id", "7", "--terminal"}, 2, nullptr, "leave out --terminal"},
      {{"--terminal", "--record", "-"}, 2, nullptr, "standard output"},
      {{"--loop", "--record", "a.gif"}, 2, nullptr, "can't be recorded"},
      {{"--root", "--record", "a.rgb"}, 2, nullptr, "can't be recorded"},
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

// The screensaver's window, as X screensavers spell it.
TEST(ParseCommandLineTest, ScreensaverWindow) {
  struct Case {
    std::vector<const char*> arguments;
    std::optional<std::uint64_t> windowId;
    bool root;
  };
  const Case kCases[] = {
      {{"-window-id", "0x2a00007"}, 0x2a00007, false},
      {{"--window-id", "44040199"}, 44040199, false},
      {{"-root"}, std::nullopt, true},
      {{"--root", "--window-id", "0X10"}, 16, true},
      {{}, std::nullopt, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments.empty() ? "none" : c.arguments.front());
    const CommandLine parsed = Parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed.result)) << parsed.err;
    const auto& options = std::get<Options>(parsed.result);
    EXPECT_EQ(options.windowId, c.windowId);
    EXPECT_EQ(options.root, c.root);
    EXPECT_EQ(options.Screensaver(), c.windowId.has_value() || c.root);
  }
}

}  // namespace
}  // namespace cloudplane
