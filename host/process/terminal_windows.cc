#include <io.h>
#include <windows.h>

#include "host/process/terminal.h"

namespace cloudplane {

// _isatty is true for any character device, NUL among them; only a console
// has a console mode.
bool IsTerminal(int descriptor) {
  DWORD mode = 0;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime hands handles out as integers
  auto* const handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace cloudplane
