// Standard input as the emulated PC's keyboard, without ever reading it.
//
// A byte waiting on stdin counts as a keystroke waiting; end of file, a
// closed stdin or /dev/null hold none. The byte stays unread, so a key typed
// ahead is left for the shell. While it exists, a terminal on stdin of
// which this is the foreground job is in non-canonical, no-echo input; the
// destructor restores it.
#pragma once

#include <termios.h>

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
  termios saved_{};
};

}  // namespace cloudplane
