#include "host/platform/stdin_keyboard.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <memory>

#include "host/platform/terminal_modes.h"

namespace cloudplane {

struct StdinKeyboard::State {
  bool terminal = false;  // in the keyboard modes
};

StdinKeyboard::StdinKeyboard() : state_(std::make_unique<State>()) {
  state_->terminal = EnterKeyboardModes(STDIN_FILENO);
}

StdinKeyboard::~StdinKeyboard() {
  if (!state_->terminal) return;
  // Only what is waiting (the terminal's reads would block for more), and
  // only as its foreground job: one in the background that read would be
  // stopped (SIGTTIN), and what was typed then is the shell's anyway.
  if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    char typed[64];
    for (int waiting = 0; ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0;) {
      const auto count = std::min(sizeof typed, static_cast<std::size_t>(waiting));
      if (read(STDIN_FILENO, typed, count) <= 0) break;
    }
  }
  LeaveKeyboardModes();
}

bool StdinKeyboard::ByteWaiting() const {
  int available = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &available) == 0 && available > 0;
}

}  // namespace cloudplane
