#include "host/process/option_list.h"

#include <string_view>

#include "host/process/formats.h"

namespace cloudplane {
namespace {

// What a shell offers for the values of the options that take names or
// words; an option that is not here, or not (yet) in the program, is left
// out. --record's endings come from the formats' table (formats.h).
struct ValueCandidates {
  std::string_view option;
  std::string_view candidates;
};
constexpr ValueCandidates kValueCandidates[] = {
    {"--fps", "max"},           {"--screenshot", "N:*.png"},    {"--export-map", "*.png"},
    {"--screenshot-dir", "*/"}, {"--view", "classic remaster"}, {"--scaling", "smooth integer"},
    {"--keyboard", "none"},     {"--gif-frames", "all"},        {"--codec", "h264 av1"},
    {"--terminal-graphics", "auto kitty sixel cells"},
};

std::string CandidatesOf(const std::string& option) {
  if (option == "--record") {
    std::string candidates;
    for (const RecordingFormat& format : RecordingFormats()) candidates += "*" + std::string(format.ending) + " ";
    for (const RecordingFormat& format : RecordingFormats()) {
      if (format.standardOutput) candidates += "- ";
    }
    candidates.pop_back();
    return candidates;
  }
  for (const ValueCandidates& entry : kValueCandidates) {
    if (entry.option == option) return std::string(entry.candidates);
  }
  return {};
}

}  // namespace

std::string ListOptions(const OptionTable& table) {
  std::string list;
  for (const OptionTable::Listed& option : table.Listing()) {
    const std::string longName = option.names.substr(option.names.rfind(',') + 1);
    list += option.names + '\t' + option.shape + '\t' +
            (option.repeat == OptionTable::Repeat::kMany ? "many" : "once") + '\t' +
            (option.shape.empty() ? std::string() : CandidatesOf(longName)) + '\t' + option.help + '\n';
  }
  return list;
}

}  // namespace cloudplane
