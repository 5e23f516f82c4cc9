#include "host/platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace cloudplane {

bool IsTerminal(int descriptor) { return isatty(descriptor) != 0; }

int TerminalColumns(int descriptor) {
  winsize size{};
  return ioctl(descriptor, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

}  // namespace cloudplane
