#include "host/platform/terminal.h"

#include <io.h>
#include <windows.h>

namespace cloudplane {
namespace {

HANDLE HandleOf(int descriptor) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime hands handles out as integers
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

}  // namespace

// _isatty is true for any character device, NUL among them; only a console
// has a console mode.
bool IsTerminal(int descriptor) {
  DWORD mode = 0;
  HANDLE handle = HandleOf(descriptor);
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The console window's width, not its buffer's.
int TerminalColumns(int descriptor) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(HandleOf(descriptor), &info) == 0) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace cloudplane
