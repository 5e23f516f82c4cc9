#include "host/headless/stdin_keyboard.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace cloudplane {

StdinKeyboard::StdinKeyboard() {
  // Only the terminal's foreground job may change its modes: a background
  // job that tried would be stopped (SIGTTOU).
  if (isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp() && tcgetattr(STDIN_FILENO, &saved_) == 0) {
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminal_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
}

StdinKeyboard::~StdinKeyboard() {
  if (!terminal_) return;
  // Only what is waiting: the terminal's reads would block for more.
  char typed[64];
  for (int waiting = 0; ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0;) {
    const auto count = std::min(sizeof typed, static_cast<std::size_t>(waiting));
    if (read(STDIN_FILENO, typed, count) <= 0) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

bool StdinKeyboard::ByteWaiting() const {
  int available = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &available) == 0 && available > 0;
}

}  // namespace cloudplane
