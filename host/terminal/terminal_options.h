// The terminal's row of the host table (host_row.h): --terminal draws the
// exact screen in the terminal, on standard output; RunTerminal
// (terminal_host.h) runs it.
#pragma once

#include "host/process/host_row.h"

namespace cloudplane {

extern const HostRow kTerminalHost;

}  // namespace cloudplane
