#include "host/process/errors.h"

#include <cstdio>
#include <string>

namespace cloudplane {

void PrintError(std::string_view what) {
  // One write, so lines from two threads never interleave.
  const std::string line = "cloudplane: " + std::string(what) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace cloudplane
