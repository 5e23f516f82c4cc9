// RunTerminal on Windows: the terminal host draws on a POSIX terminal
// (termios, SIGWINCH, a terminal device to write to without blocking), which
// the Windows build doesn't have; a run that asks for it is told so in one
// line.
#include "host/platform/errors.h"
#include "host/process/exit_codes.h"
#include "host/terminal/terminal_host.h"

namespace cloudplane {

int RunTerminal(const Options& /*options*/) {
  PrintError("--terminal draws on a Linux or other POSIX terminal; this Windows build has none (use the window)");
  return kExitFailure;
}

}  // namespace cloudplane
