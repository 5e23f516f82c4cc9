#include "tests/support/stats_line.h"

#include <cstdio>
#include <string_view>

namespace cloudplane::testing {

int StatsFrames(const std::string& err) {
  if (err.empty() || err.back() != '\n') return -1;
  // The last line, less the window's and the remastered view's lines after
  // it ("N pictures presented ...", "N remastered pictures shown ...").
  std::string line;
  for (std::size_t end = err.size() - 1;;) {
    const std::size_t start = end == 0 ? 0 : err.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos || end == 0 ? 0 : start + 1;
    line = err.substr(from, end - from + 1);
    int pictures = 0;
    char word[12] = {};
    const bool remastered = std::sscanf(line.c_str(), "%d %11s", &pictures, word) == 2 &&
                            (std::string_view(word) == "remastered" || std::string_view(word) == "pictures");
    if (!remastered || from == 0) break;
    end = from - 1;
  }
  int frames = -1;
  char noun[8] = {};
  int head = 0;
  if (std::sscanf(line.c_str(), "%d %7s shown%n", &frames, noun, &head) != 2 || frames < 0) return -1;
  if ((std::string_view(noun) == "frame") != (frames == 1)) return -1;
  if (std::string_view(noun) != "frame" && std::string_view(noun) != "frames") return -1;
  const std::string rest = line.substr(static_cast<std::size_t>(head));
  if (frames == 0) return rest == "\n" ? 0 : -1;
  double time = 0;
  double rate = 0;
  char unit[3] = {};
  int tail = 0;
  if (std::sscanf(rest.c_str(), " in %lf %2[ms], %lf frames per second%n", &time, unit, &rate, &tail) != 3) return -1;
  const bool knownUnit = std::string_view(unit) == "s" || std::string_view(unit) == "ms";
  if (!knownUnit || rest.substr(static_cast<std::size_t>(tail)) != "\n") return -1;
  return frames;
}

}  // namespace cloudplane::testing
