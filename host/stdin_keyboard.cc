#include "host/stdin_keyboard.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace cloudplane {

StdinKeyboard::StdinKeyboard() {
  // A closed stdin would let the next file opened take descriptor 0 and
  // look like input; keep it occupied by /dev/null instead.
  if (fcntl(STDIN_FILENO, F_GETFD) == -1) {
    const int fd = open("/dev/null", O_RDONLY);
    if (fd > STDIN_FILENO) close(fd);
  }
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminal_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
}

StdinKeyboard::~StdinKeyboard() {
  if (terminal_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

bool StdinKeyboard::ByteWaiting() const {
  int available = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &available) == 0 && available > 0;
}

}  // namespace cloudplane
