#include "host/headless/stdin_keyboard.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "host/process/terminal_modes.h"

namespace cloudplane {

StdinKeyboard::StdinKeyboard() : terminal_(EnterKeyboardModes(STDIN_FILENO)) {}

StdinKeyboard::~StdinKeyboard() {
  if (terminal_) LeaveKeyboardModes();
}

bool StdinKeyboard::ByteWaiting() const {
  int available = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &available) == 0 && available > 0;
}

}  // namespace cloudplane
