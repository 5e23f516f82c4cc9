// The window's remembered settings: the file's lines read back as written,
// a bad line one problem that leaves the others, and the file on disk.
#include "host/window/remembered_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capture_support.h"

namespace cloudplane {
namespace {

TEST(RememberedSettingsTest, WrittenAndReadBack) {
  RememberedSettings settings;
  settings.remaster = true;
  settings.framing = Framing::kWidescreen;
  settings.fullscreen = false;
  settings.scale = 4;
  settings.scaling = Scaling::kInteger;
  settings.keys = false;
  std::vector<std::string> problems;
  EXPECT_EQ(ParseSettings(SettingsText(settings), "f", problems), settings);
  EXPECT_TRUE(problems.empty());
  // Only what is set is written.
  EXPECT_EQ(ParseSettings(SettingsText({}), "f", problems), RememberedSettings{});
  EXPECT_TRUE(problems.empty());
}

TEST(RememberedSettingsTest, EachBadLineIsOneProblemAndTheRestIsRead) {
  const std::string text =
      "# a comment\n"
      "\n"
      "  view =  remaster  \n"
      "scale = 17\n"
      "fullscreen: yes\n"
      "colour = blue\n"
      "framing = fill\n"
      "scaling = sharp\n";
  std::vector<std::string> problems;
  const RememberedSettings settings = ParseSettings(text, "settings", problems);
  EXPECT_EQ(settings.remaster, true);
  EXPECT_EQ(settings.framing, Framing::kFill);
  EXPECT_FALSE(settings.scale);
  EXPECT_FALSE(settings.fullscreen);
  EXPECT_FALSE(settings.scaling);
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "settings line 4: scale takes a whole number from 1 to 16, not '17' (the line is left out)",
                          "settings line 5: 'fullscreen: yes' is not key = value (the line is left out)",
                          "settings line 6: no setting is called 'colour' (the settings: view, framing, fullscreen, "
                          "scale, scaling, keys; the line is left out)",
                          "settings line 8: scaling takes smooth or integer, not 'sharp' (the line is left out)",
                      }));
}

TEST(RememberedSettingsTest, SavedIntoAFolderItMakesAndLoaded) {
  testing::TempDir dir;
  const std::string path = dir / "config/cloudplane/settings";
  std::vector<std::string> problems;
  EXPECT_EQ(LoadSettings(path, problems), RememberedSettings{}) << "a missing file is nothing set";
  EXPECT_TRUE(problems.empty());
  RememberedSettings settings;
  settings.scale = 2;
  settings.fullscreen = true;
  std::string error;
  ASSERT_TRUE(SaveSettings(path, settings, error)) << error;
  EXPECT_EQ(LoadSettings(path, problems), settings);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"config"});
}

}  // namespace
}  // namespace cloudplane
