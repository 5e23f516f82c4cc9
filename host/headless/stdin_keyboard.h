// Standard input as the emulated PC's keyboard, without ever reading it.
//
// A byte waiting on stdin counts as a keystroke waiting; end of file, a
// closed stdin or /dev/null hold none. From a pipe or a file the byte stays
// unread, so what follows the run can read it. While it exists, a terminal
// on stdin of which this is the foreground job is in non-canonical, no-echo
// input (host/process/terminal_modes.h, which also puts it back whatever
// signal ends the run); the destructor reads what was typed there (the key
// that ended the run is the program's, not the shell's) and restores the
// terminal.
#pragma once

namespace cloudplane {

class StdinKeyboard {
 public:
  StdinKeyboard();
  ~StdinKeyboard();
  StdinKeyboard(const StdinKeyboard&) = delete;
  StdinKeyboard& operator=(const StdinKeyboard&) = delete;

  bool ByteWaiting() const;

 private:
  bool terminal_ = false;
};

}  // namespace cloudplane
