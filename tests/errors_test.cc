// The program's error lines: one line whatever they quote (control
// characters and stray bytes escaped), and the texts of --help and the
// listings written in full or a failure.
#include "host/platform/errors.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace cloudplane {
namespace {

using testing::CloudplaneBinary;
using testing::RunProcess;

TEST(ShownTextTest, EscapesControlsAndStrayBytesOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const Case kCases[] = {
      {"plain text and a backslash", R"(C:\runs\a b.png)", R"(C:\runs\a b.png)"},
      {"named escapes", "a\nb\tc\rd", R"(a\nb\tc\rd)"},
      {"an escape sequence and BEL", "\x1b[31mred\x07", R"(\x1b[31mred\x07)"},
      {"NUL and DEL", std::string("a\0b\x7f", 4), R"(a\x00b\x7f)"},
      {"UTF-8 as it is", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8c\xa5", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8c\xa5"},
      {"a C1 control (CSI)",
       "a\xc2\x9b"
       "31m",
       R"(a\xc2\x9b31m)"},
      {"the first character past the C1 controls", "\xc2\xa0", "\xc2\xa0"},
      {"a stray byte",
       "a\x9b"
       "b\xff",
       R"(a\x9bb\xff)"},
      {"a character cut short", "a\xe2\x80", R"(a\xe2\x80)"},
      {"an overlong form", "\xc0\xaf", R"(\xc0\xaf)"},
      {"a surrogate", "\xed\xa0\x80", R"(\xed\xa0\x80)"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", R"(\xf4\x90\x80\x80)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShownText(c.text), c.shown);
  }
}

// A buffer too small for the next character or escape stops before it.
TEST(ShownTextTest, NeverSplitsACharacterOrAnEscape) {
  std::array<char, 5> out{};
  std::size_t written = 0;
  EXPECT_EQ(ShowText("ab\x1b"
                     "c",
                     out, written),
            2U);
  EXPECT_EQ(std::string(out.data(), written), "ab");
  EXPECT_EQ(ShowText("\xc3\xa9\xe2\x80\x94", std::span<char>(out).first(4), written), 2U);
  EXPECT_EQ(std::string(out.data(), written), "\xc3\xa9");
}

// What a user types reaches the terminal as one line: an escape sequence,
// a BEL and a newline in an option's value, a file name that is not UTF-8.
TEST(ErrorLineTest, AnEchoedArgumentStaysOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case kCases[] = {
      {{"--fps",
        "\x1b]0;title\x07"
        "5\nx"},
       "cloudplane: --fps takes a rate from 1 to 1000 (Hz) or max, not '\\x1b]0;title\\x075\\nx' (try --help)\n"},
      {{"--bogus\r"}, "cloudplane: unknown option '--bogus\\r' (try --help)\n"},
      {{"--headless", "--screenshot", "0:/nowhere/\xff\n.png"},
       "cloudplane: cannot write /nowhere/\\xff\\n.png: No such file or directory\n"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> argv = {CloudplaneBinary()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto result = RunProcess(argv, "");
    SCOPED_TRACE(c.line);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.err.substr(result.err.find("cloudplane: ")), c.line);
  }
}

// --help, --version and the listings the build makes the manual page and
// the completions from: a full disk is a failure and one line.
TEST(ErrorLineTest, HelpAndListingsIntoAFullDeviceFail) {
  for (const char* option : {"--help", "--version", "--list-options", "--list-formats"}) {
    SCOPED_TRACE(option);
    const auto result = RunProcess({"/bin/sh", "-c", R"(exec "$0" "$1" >/dev/full)", CloudplaneBinary(), option});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "cloudplane: cannot write to standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace cloudplane
