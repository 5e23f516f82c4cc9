#include "host/process/exit_codes.h"

#include <csignal>

#include "host/platform/signals.h"

namespace cloudplane {

int StopExitCode() {
  switch (StopSignal()) {
    case SIGINT:
      return kExitInterrupt;
    case SIGTERM:
      return kExitTerminate;
#if defined(SIGHUP)
    case SIGHUP:
      return kExitHangup;
#endif
    default:
      return kExitOk;
  }
}

}  // namespace cloudplane
