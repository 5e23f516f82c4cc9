#include "host/platform/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace cloudplane {

void KeepStandardDescriptorsTaken() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // open() takes the lowest free number, which is this one: those below
    // it are taken by now. It stays open for the life of the process.
    // cppcheck-suppress leakReturnValNotUsed
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDONLY);
  }
}

}  // namespace cloudplane
