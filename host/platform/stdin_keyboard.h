// Standard input as the emulated PC's keyboard, without ever reading it.
//
// A byte waiting on stdin counts as a keystroke waiting; end of file, a
// closed stdin or /dev/null hold none. From a pipe or a file the byte stays
// unread, so what follows the run can read it. While it exists, a terminal
// on stdin of which this is the foreground job is in non-canonical, no-echo
// input (terminal_modes.h, which also puts it back whatever
// signal ends the run); the destructor reads what was typed there (the key
// that ended the run is the program's, not the shell's) and restores the
// terminal.
//
// On Windows a console on stdin holds a keystroke when a key went down that
// is not a lone Shift, Ctrl, Alt, Windows or lock key; its input events are
// peeked while the run lasts and its modes are left as they are, and the
// destructor takes what was typed. A pipe holds one when it has bytes
// waiting, a redirected file when its position is short of its end; NUL
// holds none.
#pragma once

#include <memory>

namespace cloudplane {

class StdinKeyboard {
 public:
  StdinKeyboard();
  ~StdinKeyboard();
  StdinKeyboard(const StdinKeyboard&) = delete;
  StdinKeyboard& operator=(const StdinKeyboard&) = delete;

  bool ByteWaiting() const;

  // What the platform's form keeps of standard input.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace cloudplane
