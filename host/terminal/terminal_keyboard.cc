#include "host/terminal/terminal_keyboard.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>

#include "host/terminal/terminal_restore.h"

namespace cloudplane {

TerminalKeyboard::TerminalKeyboard() {
  // Only the terminal's foreground job may change its modes: a background
  // job that tried would be stopped (SIGTTOU).
  if (!isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) != getpgrp() || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  RememberInputModes(STDIN_FILENO, saved_);
  changed_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  if (!changed_) ForgetInputModes();
}

TerminalKeyboard::~TerminalKeyboard() { Restore(); }

void TerminalKeyboard::Restore() {
  if (!changed_) return;
  ForgetInputModes();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  changed_ = false;
}

bool TerminalKeyboard::TakeKeys() {
  int available = 0;
  if (ioctl(STDIN_FILENO, FIONREAD, &available) != 0 || available <= 0) return false;
  std::array<char, 256> bytes{};
  while (available > 0) {
    const ssize_t n = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (n <= 0) break;
    available -= static_cast<int>(n);
  }
  return true;
}

}  // namespace cloudplane
