#include "host/terminal/terminal_keyboard.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>

#include "host/platform/terminal_modes.h"

namespace cloudplane {

TerminalKeyboard::TerminalKeyboard() : changed_(EnterKeyboardModes(STDIN_FILENO)) {}

TerminalKeyboard::~TerminalKeyboard() { Restore(); }

void TerminalKeyboard::Restore() {
  if (!changed_) return;
  LeaveKeyboardModes();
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
