#include "host/process/option_list.h"

#include <algorithm>
#include <string_view>

#include "host/process/formats.h"

namespace cloudplane {
namespace {

// What a shell offers for the values of the options that take names; an
// option that is not here, or not (yet) in the program, is left out.
// --record's endings come from the formats' table (formats.h), the words of
// a value such as "classic|remaster" or "N|max" from its shape.
struct ValueCandidates {
  std::string_view option;
  std::string_view candidates;
};
constexpr ValueCandidates kValueCandidates[] = {
    {"--screenshot", "N:*.png"},
    {"--export-map", "*.png"},
    {"--screenshot-dir", "*/"},
};

// A word of a shape that is a value as it is: lower case letters, digits
// and dashes ("max", "stdin"), where a name in capitals stands for one.
bool IsLiteral(std::string_view word) {
  return !word.empty() &&
         std::ranges::all_of(word, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

std::string CandidatesOf(const std::string& option, std::string_view shape) {
  std::string candidates;
  if (option == "--record") {
    for (const RecordingFormat& format : RecordingFormats()) candidates += "*" + std::string(format.ending) + " ";
    for (const RecordingFormat& format : RecordingFormats()) {
      if (format.standardOutput) candidates += "- ";
    }
  }
  for (const ValueCandidates& entry : kValueCandidates) {
    if (entry.option == option) candidates += std::string(entry.candidates) + " ";
  }
  // The words the shape names, "a|b|N".
  if (shape.find('|') != std::string_view::npos) {
    while (!shape.empty()) {
      const std::size_t bar = shape.find('|');
      const std::string_view word = shape.substr(0, bar);
      if (IsLiteral(word)) candidates += std::string(word) + " ";
      shape = bar == std::string_view::npos ? std::string_view() : shape.substr(bar + 1);
    }
  }
  if (!candidates.empty()) candidates.pop_back();
  return candidates;
}

}  // namespace

std::string ListOptions(const OptionTable& table) {
  std::string list;
  for (const OptionTable::Listed& option : table.Listing()) {
    const std::string longName = option.names.substr(option.names.rfind(',') + 1);
    list += option.names + '\t' + option.shape + '\t' +
            (option.repeat == OptionTable::Repeat::kMany ? "many" : "once") + '\t' +
            (option.shape.empty() ? std::string() : CandidatesOf(longName, option.shape)) + '\t' + option.help + '\n';
  }
  return list;
}

}  // namespace cloudplane
