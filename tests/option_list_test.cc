#include "host/process/option_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/hosts.h"

namespace cloudplane {
namespace {

CommandLine Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "cloudplane");
  std::vector<const char*> argv;
  argv.reserve(arguments.size());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

struct Row {
  std::vector<std::string> names;
  std::string value;
  std::string count;
  std::vector<std::string> candidates;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

std::vector<Row> ListedOptions() {
  const CommandLine listed = Parse({"--list-options"});
  EXPECT_EQ(std::get<int>(listed.result), 0);
  std::vector<Row> rows;
  for (const std::string& line : Split(listed.out, '\n')) {
    std::vector<std::string> fields = Split(line, '\t');
    EXPECT_EQ(fields.size(), 5U) << line;
    if (fields.size() != 5) continue;
    std::vector<std::string> candidates = Split(fields[3], ' ');
    rows.push_back({Split(fields[0], ','), fields[1], fields[2], candidates});
  }
  return rows;
}

// Whether the program takes `value` for `option`, alone or in the run it is
// for: a recording's own options go with a recording, the terminal's with
// the terminal, the headless host's headless.
bool Taken(const std::string& option, const std::string& value) {
  for (const std::vector<std::string>& run :
       std::vector<std::vector<std::string>>{
           {}, {"--headless"}, {"--record", "x.gif"}, {"--record", "x.mp4"}, {"--terminal"}}) {
    std::vector<std::string> arguments = run;
    arguments.insert(arguments.end(), {option, value});
    if (std::holds_alternative<Options>(Parse(arguments).result)) return true;
  }
  return false;
}

// The list names exactly the options --help mentions, anywhere in its text.
TEST(ListOptionsTest, NamesTheOptionsTheHelpShows) {
  std::set<std::string> listed;
  for (const Row& row : ListedOptions()) {
    EXPECT_TRUE(row.count == "once" || row.count == "many") << row.names.front();
    listed.insert(row.names.back());
  }
  const std::string help = Parse({"--help"}).out;
  // Every "--name" in the text (a letter, then letters, digits and dashes).
  std::set<std::string> mentioned;
  const auto isNameChar = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; };
  for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    if (at + 2 >= help.size() || help[at + 2] < 'a' || help[at + 2] > 'z') continue;
    std::size_t end = at + 2;
    while (end < help.size() && isNameChar(help[end])) ++end;
    mentioned.insert(help.substr(at, end - at));
  }
  EXPECT_EQ(listed, mentioned);
  EXPECT_EQ(listed.count("--list-options"), 0U);
}

// Every value a completion offers is one the program takes: a word as it
// is, a file of the offered ending, a frame and such a file, a folder.
TEST(ListOptionsTest, OffersOnlyValuesTheProgramTakes) {
  int offered = 0;
  for (const Row& row : ListedOptions()) {
    for (const std::string& candidate : row.candidates) {
      if (candidate.empty()) continue;
      // The pattern's star stands for a name, "N" for a frame.
      std::string value = candidate;
      if (value == "*/") {
        value = ".";
      } else if (value.starts_with("N:*")) {
        value.replace(0, 3, "0:x");
      } else if (value.starts_with("*")) {
        value.replace(0, 1, "x");
      }
      SCOPED_TRACE(row.names.back() + " " + value);
      ASSERT_FALSE(row.value.empty()) << "a flag with values to offer";
      EXPECT_TRUE(Taken(row.names.back(), value));
      ++offered;
    }
  }
  EXPECT_GT(offered, 0);
}

// Every word a value's shape names ("stdin|none", "N|max") is offered, and
// the program takes it.
TEST(ListOptionsTest, OffersEveryWordOfAShape) {
  int words = 0;
  for (const Row& row : ListedOptions()) {
    if (row.value.find('|') == std::string::npos) continue;
    for (const std::string& word : Split(row.value, '|')) {
      if (word.empty() || word.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) continue;
      SCOPED_TRACE(row.names.back() + " " + word);
      EXPECT_NE(std::find(row.candidates.begin(), row.candidates.end(), word), row.candidates.end());
      EXPECT_TRUE(Taken(row.names.back(), word));
      ++words;
    }
  }
  // --fps, --view, --keyboard and --gif-frames at least.
  EXPECT_GE(words, 7);
}

}  // namespace
}  // namespace cloudplane
