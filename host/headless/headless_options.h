// The headless run's row of the host table (host_row.h): --headless runs
// without a window, unpaced unless --fps says otherwise, its keys from
// standard input (--keyboard); RunHeadless (headless.h) runs it.
#pragma once

#include "host/process/host_row.h"

namespace cloudplane {

extern const HostRow kHeadlessHost;

}  // namespace cloudplane
