#include "host/process/option_list.h"

#include <CLI/CLI.hpp>
#include <string_view>

#include "host/process/options.h"

namespace cloudplane {
namespace {

// What a shell offers for the values of the options that take names or
// words; an option that is not here, or not (yet) in the program, is left
// out. --record's endings come from the parser's own table.
struct ValueCandidates {
  std::string_view option;
  std::string_view candidates;
};
constexpr ValueCandidates kValueCandidates[] = {
    {"--fps", "max"},           {"--screenshot", "N:*.png"},    {"--export-map", "*.png"},
    {"--screenshot-dir", "*/"}, {"--view", "classic remaster"}, {"--keyboard", "none"},
    {"--gif-frames", "all"},
};

std::string CandidatesOf(const std::string& option) {
  if (option == "--record") {
    std::string candidates;
    for (const RecordSuffix& name : kRecordSuffixes) candidates += std::string("*") + name.suffix + " ";
    return candidates + "-";
  }
  for (const ValueCandidates& entry : kValueCandidates) {
    if (entry.option == option) return std::string(entry.candidates);
  }
  return {};
}

}  // namespace

std::string ListOptions(const CLI::App& app) {
  std::string list;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_group().empty()) continue;  // hidden
    std::string names;
    for (const std::string& name : option->get_snames()) names += (names.empty() ? "-" : ",-") + name;
    for (const std::string& name : option->get_lnames()) names += (names.empty() ? "--" : ",--") + name;
    const bool takesValue = option->get_type_size() != 0;
    const std::string longName = "--" + option->get_single_name();
    list += names + '\t' + (takesValue ? option->get_type_name() : std::string()) + '\t' +
            (option->get_items_expected_max() > 1 ? "many" : "once") + '\t' +
            (takesValue ? CandidatesOf(longName) : std::string()) + '\t' + option->get_description() + '\n';
  }
  return list;
}

}  // namespace cloudplane
