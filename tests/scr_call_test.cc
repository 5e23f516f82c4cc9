// The Windows screensaver's command line as Windows gives it, and the
// choice its settings dialog saves, turned into the program's own options.
#include "host/scr/scr_call.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "host/hosts.h"

namespace cloudplane {
namespace {

using Kind = ScrCall::Kind;

TEST(ScrCallTest, ReadsWhatWindowsPasses) {
  struct Case {
    std::vector<std::string> args;
    ScrCall call;
  };
  const Case kCases[] = {
      {{}, {Kind::kSettings, 0}},
      {{"/c"}, {Kind::kSettings, 0}},
      {{"/c:4242"}, {Kind::kSettings, 4242}},
      {{"-C", "77"}, {Kind::kSettings, 77}},
      {{"/s"}, {Kind::kShow, 0}},
      {{"/S"}, {Kind::kShow, 0}},
      {{"/p", "65872"}, {Kind::kPreview, 65872}},
      {{"/P:123"}, {Kind::kPreview, 123}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args.empty() ? "nothing" : c.args[0]);
    std::string error;
    const auto call = ParseScrCall(c.args, error);
    ASSERT_TRUE(call) << error;
    EXPECT_EQ(*call, c.call);
  }
}

TEST(ScrCallTest, RefusesWhatItCannotRead) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case kCases[] = {
      {{"/x"}, "a screensaver takes /s, /p HWND or /c, not '/x'"},
      {{"s"}, "a screensaver takes /s, /p HWND or /c, not 's'"},
      {{"/s:12"}, "a screensaver takes /s, /p HWND or /c, not '/s:12'"},
      {{"/p"}, "/p takes the preview window's handle"},
      {{"/p", "window"}, "/p takes a window's handle, a number, not 'window'"},
      {{"/s", "/p", "1"}, "a screensaver takes one of /s, /p HWND and /c, not '/p' too"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[0]);
    std::string error;
    EXPECT_FALSE(ParseScrCall(c.args, error));
    EXPECT_EQ(error, c.error);
  }
}

// What the dialog writes, read back; what it can't read leaves the default.
TEST(ScrCallTest, ChoiceRoundTripsAndSkipsWhatItCannotRead) {
  for (int view = 0; view < static_cast<int>(ScrViews().size()); ++view) {
    const ScrChoice choice{view, 2147483646};
    EXPECT_EQ(ParseScrChoice(ScrChoiceText(choice)), choice);
  }
  EXPECT_EQ(ParseScrChoice(""), ScrChoice{});
  EXPECT_EQ(ParseScrChoice("view = sideways\nseed = -1\n"), ScrChoice{});
  EXPECT_EQ(ParseScrChoice("seed = 2147483647\nview=classic\r\n"), (ScrChoice{4, kScrDefaultSeed}));
}

// Every view, shown and previewed, is a command line the program takes:
// the shown one a fullscreen window of its own that loops, the preview a
// screensaver's window; both with the view and seed chosen.
TEST(ScrCallTest, EveryChoiceIsACommandLineTheProgramTakes) {
  for (int view = 0; view < static_cast<int>(ScrViews().size()); ++view) {
    for (const ScrCall& call : {ScrCall{Kind::kShow, 0}, ScrCall{Kind::kPreview, 65872}}) {
      SCOPED_TRACE(std::string(ScrViews()[static_cast<std::size_t>(view)].id) +
                   (call.kind == Kind::kShow ? " shown" : " previewed"));
      std::vector<std::string> argv = ScrArguments("C:\\CLOUDP~1.SCR", call, ScrChoice{view, 99});
      std::vector<char*> pointers;
      pointers.reserve(argv.size() + 1);
      for (std::string& argument : argv) pointers.push_back(argument.data());
      pointers.push_back(nullptr);
      auto parsed = ParseOptions(static_cast<int>(argv.size()), pointers.data());
      ASSERT_TRUE(std::holds_alternative<Options>(parsed));
      const Options& options = std::get<Options>(parsed);
      EXPECT_EQ(options.seed, 99u);
      EXPECT_EQ(options.view == ViewKind::kClassic, view == 4);
      if (call.kind == Kind::kShow) {
        EXPECT_TRUE(options.fullscreen);
        EXPECT_TRUE(options.loop || options.endless);
        EXPECT_FALSE(options.Screensaver());
      } else {
        EXPECT_EQ(options.windowId, 65872u);
      }
    }
  }
}

TEST(ScrCallTest, StartedAsScrByItsNameInAnyCase) {
  EXPECT_TRUE(StartedAsScr("C:\\Windows\\System32\\cloudplane.scr"));
  EXPECT_TRUE(StartedAsScr("C:\\PROGRA~1\\CLOUDP~1.SCR"));
  EXPECT_FALSE(StartedAsScr("cloudplane.exe"));
  EXPECT_FALSE(StartedAsScr("/usr/bin/cloudplane"));
}

}  // namespace
}  // namespace cloudplane
