// TerminalKeyboard: the terminal's keys for a terminal run, taken as typed,
// and the terminal's answers to the run's questions.
//
// While it exists, a terminal on standard input of which this is the
// foreground job is in non-canonical, no-echo input (EnterKeyboardModes,
// host/platform/terminal_modes.h, which also gives the modes back at a crash
// and at Ctrl+Z), so a key arrives at once and leaves no trace on the
// picture; Ctrl+C and the other signal keys still signal. TakeKeys() reads
// every byte waiting (a key, or the several bytes of one such as an arrow)
// and tells whether there was a key: unlike the headless host, which leaves
// a waiting byte for the shell, a terminal run takes its keys. What the
// terminal answers (terminal_replies.h) is not a key, even when it comes
// late. Restore(), or the destructor, puts the input modes back.
//
// Ask() writes `queries` to the terminal `output` and reads its answers
// until the primary device attributes come (which every terminal answers
// last, in order) or `patience` is over, whichever is first: a terminal
// that answers nothing costs the patience and no more. It asks only a
// terminal that can answer: keyboard modes on, and standard input the same
// terminal as `output`; else it returns no answers at once. A key typed
// meanwhile is kept for the next TakeKeys().
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/terminal/terminal_replies.h"

namespace cloudplane {

class TerminalKeyboard {
 public:
  TerminalKeyboard();
  ~TerminalKeyboard();
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  TerminalAnswers Ask(int output, std::string_view queries, std::chrono::milliseconds patience);
  // The bytes of the questions written so far.
  std::uint64_t BytesAsked() const { return bytesAsked_; }
  bool TakeKeys();
  void Restore();

 private:
  // Reads what is waiting into the replies; whether a key was among it.
  bool ReadWaiting();

  static constexpr std::chrono::milliseconds kEscapePatience{100};

  bool changed_ = false;
  bool keyTyped_ = false;
  std::uint64_t bytesAsked_ = 0;
  std::optional<std::chrono::steady_clock::time_point> heldSince_;
  TerminalReplies replies_;
};

}  // namespace cloudplane
