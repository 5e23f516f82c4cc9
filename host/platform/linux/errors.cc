#include "host/platform/errors.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace cloudplane {

void PrintError(std::string_view what) {
  // One write, so lines from two threads never interleave, and nothing
  // allocated, so it can tell of an exhausted memory too.
  std::fflush(stderr);
  static constexpr char kPrefix[] = "cloudplane: ";
  char newline = '\n';
  iovec parts[3] = {{const_cast<char*>(kPrefix), sizeof kPrefix - 1},  // NOLINT(cppcoreguidelines-pro-type-const-cast)
                    {const_cast<char*>(what.data()), what.size()},     // NOLINT(cppcoreguidelines-pro-type-const-cast)
                    {&newline, 1}};
  iovec* next = parts;
  int count = 3;
  while (count > 0) {
    const ssize_t written = writev(STDERR_FILENO, next, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    // Past what went out, for a write that took only part.
    auto left = static_cast<std::size_t>(written);
    while (count > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
}

}  // namespace cloudplane
