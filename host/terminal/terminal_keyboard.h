// TerminalKeyboard: the terminal's keys for a terminal run, taken as typed.
//
// While it exists, a terminal on standard input of which this is the
// foreground job is in non-canonical, no-echo input (EnterKeyboardModes,
// host/platform/terminal_modes.h, which also gives the modes back at a crash
// and at Ctrl+Z), so a key arrives at once and leaves no trace on the
// picture; Ctrl+C and the other signal keys still signal. TakeKeys() reads
// every byte waiting (a key, or the several bytes of one such as an arrow)
// and tells whether there was any: unlike the headless host, which leaves a
// waiting byte for the shell, a terminal run takes its keys. Restore(), or
// the destructor, puts the input modes back.
#pragma once

namespace cloudplane {

class TerminalKeyboard {
 public:
  TerminalKeyboard();
  ~TerminalKeyboard();
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  bool TakeKeys();
  void Restore();

 private:
  bool changed_ = false;
};

}  // namespace cloudplane
