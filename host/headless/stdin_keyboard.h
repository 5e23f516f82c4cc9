// Standard input as the emulated PC's keyboard, without ever reading it.
//
// A byte waiting on stdin counts as a keystroke waiting; end of file, a
// closed stdin or /dev/null hold none. The byte stays unread, so a key typed
// ahead is left for the shell. While it exists, a terminal on stdin of
// which this is the foreground job is in non-canonical, no-echo input
// (host/process/terminal_modes.h, which also puts it back whatever signal
// ends the run); the destructor restores it.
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
