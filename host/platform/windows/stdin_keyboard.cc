#include "host/platform/stdin_keyboard.h"

#include <io.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>

namespace cloudplane {
namespace {

// Keys that make no keystroke of their own.
bool IsModifierOrLock(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

bool ConsoleKeyWaiting(HANDLE console) {
  // The console's input handle is signalled while any event waits (a wait
  // that takes no time is also what makes Wine's console read its
  // terminal).
  if (WaitForSingleObject(console, 0) != WAIT_OBJECT_0) return false;
  DWORD count = 0;
  if (GetNumberOfConsoleInputEvents(console, &count) == 0 || count == 0) return false;
  // The first events are enough: a key behind this many focus or mouse
  // events is seen once the shell has taken them.
  std::array<INPUT_RECORD, 256> events{};
  DWORD peeked = 0;
  if (PeekConsoleInputW(console, events.data(), static_cast<DWORD>(events.size()), &peeked) == 0) return false;
  for (DWORD i = 0; i < peeked; ++i) {
    const INPUT_RECORD& event = events[i];
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown != 0 &&
        !IsModifierOrLock(event.Event.KeyEvent.wVirtualKeyCode)) {
      return true;
    }
  }
  return false;
}

}  // namespace

struct StdinKeyboard::State {
  enum class Source : std::uint8_t { kNone, kConsole, kPipe, kFile };
  Source source = Source::kNone;
  HANDLE input = nullptr;  // stdin's handle
};

StdinKeyboard::StdinKeyboard() : state_(std::make_unique<State>()) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime hands handles out as integers
  auto* const input = reinterpret_cast<HANDLE>(_get_osfhandle(0));
  if (input == INVALID_HANDLE_VALUE || input == nullptr) return;
  state_->input = input;
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode) != 0) {
    state_->source = State::Source::kConsole;
  } else if (GetFileType(input) == FILE_TYPE_PIPE) {
    state_->source = State::Source::kPipe;
  } else if (GetFileType(input) == FILE_TYPE_DISK) {
    state_->source = State::Source::kFile;
  }
}

StdinKeyboard::~StdinKeyboard() {
  // The key that ended the run is the program's, not the shell's.
  if (state_->source == State::Source::kConsole) FlushConsoleInputBuffer(state_->input);
}

bool StdinKeyboard::ByteWaiting() const {
  HANDLE input = state_->input;
  switch (state_->source) {
    case State::Source::kConsole:
      return ConsoleKeyWaiting(input);
    case State::Source::kPipe: {
      DWORD available = 0;
      return PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) != 0 && available > 0;
    }
    case State::Source::kFile: {
      LARGE_INTEGER position{};
      LARGE_INTEGER size{};
      return SetFilePointerEx(input, LARGE_INTEGER{}, &position, FILE_CURRENT) != 0 &&
             GetFileSizeEx(input, &size) != 0 && position.QuadPart < size.QuadPart;
    }
    case State::Source::kNone:
      break;
  }
  return false;
}

}  // namespace cloudplane
