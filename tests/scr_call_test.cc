// The Windows screensaver's command line as Windows gives it, and the
// choice its settings dialog saves, turned into the program's own options.
#include "host/scr/scr_call.h"

#include <gtest/gtest.h>

#include <map>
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
    for (int framing = 0; framing < static_cast<int>(ScrFramings().size()); ++framing) {
      const ScrChoice choice{view, framing, 2147483646};
      EXPECT_EQ(ParseScrChoice(ScrChoiceText(choice)), choice);
    }
  }
  EXPECT_EQ(ParseScrChoice(""), ScrChoice{});
  EXPECT_EQ(ParseScrChoice("view = sideways\nframing = 16:9\nseed = -1\nview = fill\n"), ScrChoice{});
  EXPECT_EQ(ParseScrChoice("seed = 2147483647\nframing= 4:3\nview=classic\r\n"), (ScrChoice{2, 2, kScrDefaultSeed}));
}

// Every view in every framing, shown and previewed, is a command line the
// program takes: the shown one a fullscreen window of its own that loops,
// the preview a screensaver's window; both with the view, framing and seed
// chosen (the exact view has no framing). Nothing chosen is the X
// screensaver's default: remastered, filled, endless.
TEST(ScrCallTest, EveryChoiceIsACommandLineTheProgramTakes) {
  struct Framed {
    bool fill;
    bool widescreen;
  };
  const std::map<std::string, Framed> kFramings = {
      {"fill", {true, false}}, {"widescreen", {false, true}}, {"4:3", {false, false}}};
  ASSERT_EQ(ScrFramings().size(), kFramings.size());
  for (int view = 0; view < static_cast<int>(ScrViews().size()); ++view) {
    for (int framing = 0; framing < static_cast<int>(ScrFramings().size()); ++framing) {
      for (const ScrCall& call : {ScrCall{Kind::kShow, 0}, ScrCall{Kind::kPreview, 65872}}) {
        const std::string viewId = ScrViews()[static_cast<std::size_t>(view)].id;
        const std::string framingId = ScrFramings()[static_cast<std::size_t>(framing)].id;
        std::string trace = viewId;
        trace.append(", ").append(framingId).append(call.kind == Kind::kShow ? ", shown" : ", previewed");
        SCOPED_TRACE(trace);
        std::vector<std::string> argv = ScrArguments("C:\\CLOUDP~1.SCR", call, ScrChoice{view, framing, 99});
        std::vector<char*> pointers;
        pointers.reserve(argv.size() + 1);
        for (std::string& argument : argv) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        auto parsed = ParseOptions(static_cast<int>(argv.size()), pointers.data());
        ASSERT_TRUE(std::holds_alternative<Options>(parsed));
        const Options& options = std::get<Options>(parsed);
        EXPECT_EQ(options.seed, 99u);
        EXPECT_EQ(options.view == ViewKind::kClassic, viewId == "classic");
        EXPECT_EQ(options.endless, viewId == "endless");
        const Framed framed = viewId == "classic" ? Framed{false, false} : kFramings.at(framingId);
        EXPECT_EQ(options.fill, framed.fill);
        EXPECT_EQ(options.widescreen, framed.widescreen);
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
  const ScrChoice kDefault;
  EXPECT_STREQ(ScrViews()[static_cast<std::size_t>(kDefault.view)].id, "endless");
  EXPECT_STREQ(ScrFramings()[static_cast<std::size_t>(kDefault.framing)].id, "fill");
}

TEST(ScrCallTest, StartedAsScrByItsNameInAnyCase) {
  EXPECT_TRUE(StartedAsScr("C:\\Windows\\System32\\cloudplane.scr"));
  EXPECT_TRUE(StartedAsScr("C:\\PROGRA~1\\CLOUDP~1.SCR"));
  EXPECT_FALSE(StartedAsScr("cloudplane.exe"));
  EXPECT_FALSE(StartedAsScr("/usr/bin/cloudplane"));
}

}  // namespace
}  // namespace cloudplane
