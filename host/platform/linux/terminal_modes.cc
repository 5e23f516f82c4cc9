#include "host/platform/terminal_modes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace cloudplane {
namespace {

// Written before `terminal` is set and only read while it is, so a signal
// handler that sees the descriptor sees both sets of modes whole.
termios saved{};
termios keyboard{};
volatile std::sig_atomic_t terminal = -1;
volatile std::sig_atomic_t inKeyboardModes = 0;

bool Foreground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

// A background job that changes its terminal's modes is stopped by SIGTTOU
// unless it blocks that signal; blocked, the change is made. So the modes
// go back even after Ctrl+Z and `bg`.
void SetModes(int fd, const termios& modes) {
  sigset_t stopOnOutput;
  sigset_t previous;
  sigemptyset(&stopOnOutput);
  sigaddset(&stopOnOutput, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &stopOnOutput, &previous);
  while (tcsetattr(fd, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

bool EnterKeyboardModes(int fd) {
  if (terminal >= 0 || !isatty(fd) || !Foreground(fd) || tcgetattr(fd, &saved) != 0) return false;
  keyboard = saved;
  keyboard.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keyboard.c_cc[VMIN] = 1;
  keyboard.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &keyboard) != 0) return false;
  inKeyboardModes = 1;
  terminal = fd;
  return true;
}

void LeaveKeyboardModes() {
  const int fd = terminal;
  if (fd < 0) return;
  terminal = -1;
  // Modes already put back at a suspend may since be the shell's own.
  if (inKeyboardModes != 0) SetModes(fd, saved);
  inKeyboardModes = 0;
}

void SuspendKeyboardModes() {
  const int fd = terminal;
  if (fd < 0 || inKeyboardModes == 0) return;
  const int savedErrno = errno;
  inKeyboardModes = 0;
  SetModes(fd, saved);
  errno = savedErrno;
}

void ResumeKeyboardModes() {
  const int fd = terminal;
  if (fd < 0 || inKeyboardModes != 0) return;
  const int savedErrno = errno;
  if (Foreground(fd)) {
    SetModes(fd, keyboard);
    inKeyboardModes = 1;
  }
  errno = savedErrno;
}

}  // namespace cloudplane
