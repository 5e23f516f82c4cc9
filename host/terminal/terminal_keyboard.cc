#include "host/terminal/terminal_keyboard.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "host/platform/terminal_modes.h"
#include "host/terminal/terminal_output.h"

namespace cloudplane {

TerminalKeyboard::TerminalKeyboard() : changed_(EnterKeyboardModes(STDIN_FILENO)) {}

TerminalKeyboard::~TerminalKeyboard() { Restore(); }

void TerminalKeyboard::Restore() {
  if (!changed_) return;
  LeaveKeyboardModes();
  changed_ = false;
}

bool TerminalKeyboard::ReadWaiting() {
  int available = 0;
  if (ioctl(STDIN_FILENO, FIONREAD, &available) != 0 || available <= 0) return false;
  bool key = false;
  std::array<char, 256> bytes{};
  while (available > 0) {
    const ssize_t n = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (n <= 0) break;
    if (replies_.Feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)))) key = true;
    available -= static_cast<int>(n);
  }
  return key;
}

bool TerminalKeyboard::TakeKeys() {
  const bool holding = replies_.Holding();
  const bool key = ReadWaiting();
  // An escape sequence left incomplete for a while is a key of its own
  // (Escape), not the start of an answer cut by the link.
  const auto now = std::chrono::steady_clock::now();
  if (!replies_.Holding()) {
    heldSince_.reset();
  } else if (!holding || !heldSince_) {
    heldSince_ = now;
  }
  const bool escape = heldSince_ && now - *heldSince_ > kEscapePatience && replies_.Flush();
  if (escape) heldSince_.reset();
  const bool typed = keyTyped_;
  keyTyped_ = false;
  return key || escape || typed;
}

TerminalAnswers TerminalKeyboard::Ask(int output, std::string_view queries, std::chrono::milliseconds patience) {
  if (!changed_ || !SameTerminal(STDIN_FILENO, output)) return {};
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const auto left = [&deadline] {
    return static_cast<int>(
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
  };
  // The output doesn't block: the questions are short, and a terminal that
  // takes none of them is given the patience only.
  while (!queries.empty() && left() > 0) {
    const ssize_t n = write(output, queries.data(), queries.size());
    if (n > 0) {
      queries.remove_prefix(static_cast<std::size_t>(n));
      bytesAsked_ += static_cast<std::uint64_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd writable{output, POLLOUT, 0};
      poll(&writable, 1, left());
    } else if (n < 0 && errno != EINTR) {
      return {};
    }
  }
  while (!replies_.Answers().deviceAttributes) {
    const int timeout = left();
    if (timeout <= 0) break;
    pollfd readable{STDIN_FILENO, POLLIN, 0};
    if (poll(&readable, 1, timeout) <= 0) continue;
    if ((readable.revents & POLLIN) == 0) break;  // hung up
    if (ReadWaiting()) keyTyped_ = true;
  }
  return replies_.Answers();
}

}  // namespace cloudplane
