#include "host/terminal/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace cloudplane {

WakePipe::WakePipe() {
  if (pipe2(ends_, O_NONBLOCK | O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
}

WakePipe::~WakePipe() {
  for (const int end : ends_) {
    if (end >= 0) close(end);
  }
}

void WakePipe::Notify() const {
  const char byte = 1;
  // A full pipe has a wake-up in it already.
  [[maybe_unused]] const ssize_t written = write(ends_[1], &byte, 1);
}

void WakePipe::Drain() const {
  char bytes[64];
  while (read(ends_[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace cloudplane
