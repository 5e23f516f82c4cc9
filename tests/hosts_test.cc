// The host table: one host runs by default, every other one is chosen by
// options of its own, and every option a host declares is refused, in one
// line, to the runs of the others.
#include "host/hosts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>
#include <vector>

#include "host/process/option_table.h"

namespace cloudplane {
namespace {

TEST(HostsTest, OneDefaultHostAndEveryChooserOnce) {
  int defaults = 0;
  std::set<std::string_view> choosers;
  for (const Host& host : Hosts()) {
    SCOPED_TRACE(std::string(host.row->name));
    ASSERT_NE(host.run, nullptr);
    ASSERT_NE(host.row->declare, nullptr);
    if (host.row->choosers[0].empty()) ++defaults;
    for (const std::string_view chooser : host.row->choosers) {
      if (!chooser.empty()) {
        EXPECT_TRUE(choosers.insert(chooser).second) << chooser;
      }
    }
  }
  EXPECT_EQ(defaults, 1);
}

// Each host's own options, given to each other host's run (the value a
// reader takes, from the host's help), are refused with exit 2 and a line
// that names the option.
TEST(HostsTest, AHostsOptionsAreRefusedToTheOthers) {
  // A value each option takes, by its shape in --help.
  const auto valueFor = [](const std::string& shape) -> std::vector<std::string> {
    if (shape.empty()) return {};
    if (shape == "WINDOW") return {"7"};
    if (shape == "DIR") return {"."};
    if (shape == "N") return {"2"};
    return {shape.substr(0, shape.find('|'))};
  };
  int refused = 0;
  for (const Host& owner : Hosts()) {
    OptionTable table("", "", "");
    Options scratch;
    owner.row->declare(table, scratch);
    for (const OptionTable::Listed& option : table.Listing()) {
      const std::string name = option.names.substr(option.names.rfind(',') + 1);
      if (name == "--help" || name == "--version") continue;
      bool chooser = false;
      for (const std::string_view c : owner.row->choosers) chooser = chooser || c == name;
      if (chooser) continue;
      for (const Host& other : Hosts()) {
        if (&other == &owner || other.row->choosers[0].empty()) continue;
        std::vector<std::string> arguments = {"cloudplane", std::string(other.row->choosers[0])};
        if (other.row->choosers[0] == "--window-id") arguments.emplace_back("7");
        arguments.push_back(name);
        for (const std::string& value : valueFor(option.shape)) arguments.push_back(value);
        SCOPED_TRACE(name + " in the run of " + std::string(other.row->choosers[0]));
        std::vector<const char*> argv;
        argv.reserve(arguments.size());
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        const CommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
        EXPECT_EQ(std::get<int>(parsed.result), 2);
        EXPECT_TRUE(parsed.err.starts_with("cloudplane: " + name + " is for ")) << parsed.err;
        ++refused;
      }
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace cloudplane
