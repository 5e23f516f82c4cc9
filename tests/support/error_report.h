// IsRuntimeErrorReport: whether text is exactly the run-time error report,
// "Runtime error 203 at SSSS:OOOO." and CR LF, with four plus four upper-case
// hexadecimal digits for the code location.
#pragma once

#include <string_view>

namespace cloudplane::testing {

inline bool IsRuntimeErrorReport(std::string_view text) {
  constexpr std::string_view kPattern = "Runtime error 203 at ####:####.\r\n";
  if (text.size() != kPattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool matches = kPattern[i] == '#' ? (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') : c == kPattern[i];
    if (!matches) return false;
  }
  return true;
}

}  // namespace cloudplane::testing
