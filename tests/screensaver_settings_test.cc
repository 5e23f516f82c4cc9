// The xscreensaver settings file (data/xscreensaver/cloudplane.xml): every
// command line the settings dialog can make of it is one the program takes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/hosts.h"
#include "tests/support/process.h"

namespace cloudplane {
namespace {

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The value of each `name="..."` in `text`, in order.
std::vector<std::string> Values(const std::string& text, const std::string& name) {
  std::vector<std::string> values;
  const std::string opening = " " + name + "=\"";
  for (auto at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
    const auto first = at + opening.size();
    values.push_back(text.substr(first, text.find('"', first) - first));
  }
  return values;
}

// The first element that starts with `start`, up to its end.
std::string Element(const std::string& text, const std::string& start) {
  const auto at = text.find(start);
  if (at == std::string::npos) return {};
  return text.substr(at, text.find('>', at) + 1 - at);
}

// The command with each choice of the view (the first, the default, has no
// arguments of its own) and each of the seed's low,
// default and high values.
TEST(ScreensaverSettingsTest, EveryChoiceIsACommandLineTheProgramTakes) {
  const std::string xml = testing::ReadFile(CLOUDPLANE_SOURCE_DIR "/data/xscreensaver/cloudplane.xml");
  ASSERT_FALSE(xml.empty());
  const std::vector<std::string> command = Values(Element(xml, "<command "), "arg");
  ASSERT_EQ(command.size(), 1u);
  const auto select = xml.find("<select id=\"view\"");
  ASSERT_NE(select, std::string::npos);
  std::vector<std::string> views = Values(xml.substr(select, xml.find("</select>", select) - select), "arg-set");
  views.emplace_back();  // the option without an arg-set: the default view
  const std::string seed = Element(xml, "<number id=\"seed\"");
  const std::vector<std::string> seedArg = Values(seed, "arg");
  ASSERT_EQ(seedArg.size(), 1u);
  ASSERT_NE(seedArg[0].find('%'), std::string::npos);
  std::vector<std::string> seeds;
  for (const char* bound : {"low", "default", "high"}) {
    const std::vector<std::string> value = Values(seed, bound);
    ASSERT_EQ(value.size(), 1u) << bound;
    std::string argument = seedArg[0];
    seeds.push_back(argument.replace(argument.find('%'), 1, value[0]));
  }
  for (const std::string& view : views) {
    for (const std::string& seedSetting : seeds) {
      std::vector<std::string> arguments = {"cloudplane"};
      for (const std::string& part : {command[0], view, seedSetting}) {
        for (const std::string& word : Words(part)) arguments.push_back(word);
      }
      std::vector<const char*> argv;
      argv.reserve(arguments.size());
      for (const std::string& argument : arguments) argv.push_back(argument.c_str());
      const CommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
      EXPECT_TRUE(std::holds_alternative<Options>(parsed.result)) << view << " " << seedSetting << ": " << parsed.err;
    }
  }
  EXPECT_EQ(views.size(), 5u) << "filled and endless (the default), filled, widescreen endless, 4:3, exact";
  // The choice without an arg-set is the program's own screensaver default.
  const char* const bare[] = {"cloudplane", "--root"};
  const CommandLine parsed = ParseCommandLine(2, bare);
  ASSERT_TRUE(std::holds_alternative<Options>(parsed.result));
  const auto& options = std::get<Options>(parsed.result);
  EXPECT_TRUE(options.view == ViewKind::kRemaster && options.fill && options.endless);
}

}  // namespace
}  // namespace cloudplane
