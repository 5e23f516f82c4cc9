#include "host/platform/descriptor_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "host/platform/signals.h"

namespace cloudplane {
namespace {

// Large writes still go in pieces the kernel takes whole.
constexpr std::size_t kLargeChunk = std::size_t{1} << 30;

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
  const int flags = fcntl(fd, F_GETFL);
  const bool nonBlocking = flags >= 0 && (flags & O_NONBLOCK) != 0;
  // A blocking pipe takes PIPE_BUF bytes without blocking once poll() says
  // it has room; a non-blocking one takes what it can and says when it is
  // full.
  const std::size_t chunk = regular || nonBlocking ? kLargeChunk : PIPE_BUF;
  const auto* next = static_cast<const char*>(bytes);
  std::size_t left = size;
  while (left > 0) {
    if (StopSignal() != 0) return WriteResult::kStopped;
    if (!regular && !nonBlocking && !WaitWritable(fd)) return WriteResult::kStopped;
    const ssize_t written = write(fd, next, std::min(left, chunk));
    if (written < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!WaitWritable(fd)) return WriteResult::kStopped;
        continue;
      }
      if (errno == EINTR) continue;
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

int NonBlockingTwin(int fd) {
  struct stat info {};
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || S_ISREG(info.st_mode) || S_ISBLK(info.st_mode) || flags < 0 ||
      (flags & O_ACCMODE) == O_RDONLY) {
    return -1;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int twin = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // Only the same file will do (a socket can't be opened again this way).
  struct stat same {};
  if (twin >= 0 && (fstat(twin, &same) != 0 || same.st_dev != info.st_dev || same.st_ino != info.st_ino)) {
    close(twin);
    return -1;
  }
  return twin;
}

}  // namespace cloudplane
