// WriteAll on Windows: the C runtime's _write, in pieces small enough that
// a stop signal is seen between them (Windows can't wait for a pipe to
// take bytes beside the console's control events).
#include "host/platform/descriptor_writer.h"

#include <io.h>

#include <algorithm>
#include <cerrno>

#include "host/platform/signals.h"

namespace cloudplane {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

}  // namespace

WriteResult WriteAll(int fd, const void* bytes, std::size_t size, int& error) {
  const auto* next = static_cast<const char*>(bytes);
  std::size_t left = size;
  while (left > 0) {
    if (StopSignal() != 0) return WriteResult::kStopped;
    const int written = _write(fd, next, static_cast<unsigned>(std::min(left, kChunk)));
    if (written < 0) {
      error = errno;
      return WriteResult::kFailed;
    }
    if (written == 0) {
      error = EIO;
      return WriteResult::kFailed;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return WriteResult::kWritten;
}

}  // namespace cloudplane
