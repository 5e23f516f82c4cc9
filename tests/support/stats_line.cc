#include "tests/support/stats_line.h"

#include <regex>

namespace cloudplane::testing {

int StatsFrames(const std::string& err) {
  if (err.empty() || err.back() != '\n') return -1;
  const std::size_t lineEnd = err.rfind('\n', err.size() - 2);
  const std::string line = err.substr(lineEnd == std::string::npos ? 0 : lineEnd + 1);
  static const std::regex kLine(R"(^(\d+) (frames?) shown( in [0-9.]+ m?s, [0-9]+\.[0-9] frames per second)?\n$)");
  std::smatch match;
  if (!std::regex_match(line, match, kLine)) return -1;
  const int frames = std::stoi(match[1]);
  const bool singular = match[2] == "frame";
  const bool timed = match[3].matched;
  if (singular != (frames == 1) || timed != (frames > 0)) return -1;
  return frames;
}

}  // namespace cloudplane::testing
