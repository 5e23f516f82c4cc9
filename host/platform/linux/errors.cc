#include "host/platform/errors.h"

#include <unistd.h>

#include <cerrno>

namespace cloudplane {

void WriteStandardError(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(STDERR_FILENO, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace cloudplane
