#include "host/process/descriptor_writer.h"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/process/signals.h"

namespace cloudplane {
namespace {

// Large writes to a regular file still go in pieces the kernel takes whole.
constexpr std::size_t kFileChunk = std::size_t{1} << 30;

// Until `fd` can take bytes or a stop signal comes: false for the signal.
bool WaitWritable(int fd) {
  pollfd fds[2] = {{fd, POLLOUT, 0}, {StopSignalDescriptor(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  for (;;) {
    if (StopSignal() != 0) return false;
    // Without a stop descriptor, look at the flag now and then.
    const int ready = poll(fds, count, count == 2 ? -1 : 50);
    if (StopSignal() != 0) return false;
    // An error or a hang-up is for the write to report.
    if (ready > 0 && fds[0].revents != 0) return true;
  }
}

}  // namespace

WriteResult WriteAll(int fd, const void* bytes, std::size_t size, int& error) {
  struct stat info {};
  const bool regular = fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode));
  const std::size_t chunk = regular ? kFileChunk : PIPE_BUF;
  const auto* next = static_cast<const char*>(bytes);
  std::size_t left = size;
  while (left > 0) {
    if (StopSignal() != 0) return WriteResult::kStopped;
    if (!regular && !WaitWritable(fd)) return WriteResult::kStopped;
    const ssize_t written = write(fd, next, std::min(left, chunk));
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking regular file that won't take bytes yet.
        if (regular && errno != EINTR && !WaitWritable(fd)) return WriteResult::kStopped;
        continue;
      }
      error = errno;
      return WriteResult::kFailed;
    }
    if (written == 0) {  // no room and no reason given
      error = EIO;
      return WriteResult::kFailed;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return WriteResult::kWritten;
}

}  // namespace cloudplane
