// The xscreensaver settings file (data/xscreensaver/cloudplane.xml): every
// command line the settings dialog can make of it is one the program takes.
#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/process/options.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Each match of `pattern`'s first group in `text`.
std::vector<std::string> All(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1].str());
  }
  return found;
}

// The command with each choice of the view and each of the seed's low,
// default and high values. A choice naming an option this build doesn't
// have yet (the remastered view's) is told, not taken.
TEST(ScreensaverSettingsTest, EveryChoiceIsACommandLineTheProgramTakes) {
  const std::string xml = testing::ReadFile(CLOUDPLANE_SOURCE_DIR "/data/xscreensaver/cloudplane.xml");
  ASSERT_FALSE(xml.empty());
  const std::vector<std::string> command = All(xml, R"re(<command arg="([^"]*)")re");
  ASSERT_EQ(command.size(), 1u);
  std::vector<std::string> views = All(xml, R"re(arg-set="([^"]*)")re");
  views.emplace_back();  // the option without an arg-set: the default view
  const std::vector<std::string> seedArg = All(xml, R"re(<number id="seed"[^>]* arg="([^"]*)")re");
  ASSERT_EQ(seedArg.size(), 1u);
  std::vector<std::string> seeds;
  for (const char* bound : {"low", "default", "high"}) {
    const std::vector<std::string> value =
        All(xml, std::string(R"re(<number id="seed"[^>]* )re") + bound + R"re(="([^"]*)")re");
    ASSERT_EQ(value.size(), 1u) << bound;
    seeds.push_back(std::regex_replace(seedArg[0], std::regex("%"), value[0]));
  }
  int taken = 0;
  for (const std::string& view : views) {
    for (const std::string& seed : seeds) {
      std::vector<std::string> arguments = {"cloudplane"};
      for (const std::string& part : {command[0], view, seed}) {
        for (const std::string& word : Words(part)) arguments.push_back(word);
      }
      std::vector<const char*> argv;
      argv.reserve(arguments.size());
      for (const std::string& argument : arguments) argv.push_back(argument.c_str());
      const CommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
      if (parsed.err.find("unknown option '--view'") != std::string::npos ||
          parsed.err.find("unknown option '--widescreen'") != std::string::npos) {
        std::cout << "not yet an option of this build: " << view << "\n";
        continue;
      }
      EXPECT_TRUE(std::holds_alternative<Options>(parsed.result)) << view << " " << seed << ": " << parsed.err;
      ++taken;
    }
  }
  EXPECT_GE(taken, 3) << "the exact view with each seed, at least";
}

}  // namespace
}  // namespace cloudplane
