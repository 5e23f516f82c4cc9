#include "host/platform/errors.h"

#include <io.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace cloudplane {

void PrintError(std::string_view what) {
  // One write for a line of any usual length, so lines from two threads
  // never interleave, and nothing allocated, so it can tell of an exhausted
  // memory too. A longer line goes out in pieces.
  std::fflush(stderr);
  static constexpr std::string_view kPrefix = "cloudplane: ";
  std::array<char, 4096> line{};
  std::size_t length = 0;
  const auto flush = [&line, &length] {
    if (length > 0) _write(2, line.data(), static_cast<unsigned>(length));
    length = 0;
  };
  const auto append = [&](std::string_view text) {
    while (!text.empty()) {
      if (length == line.size()) flush();
      const std::size_t take = std::min(text.size(), line.size() - length);
      std::memcpy(line.data() + length, text.data(), take);
      length += take;
      text.remove_prefix(take);
    }
  };
  append(kPrefix);
  append(what);
  append("\n");
  flush();
}

}  // namespace cloudplane
