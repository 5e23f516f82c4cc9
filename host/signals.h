// SIGINT and SIGTERM as a request to end the run: InstallStopSignals() makes
// them set a flag that the hosts poll at each refresh; StopSignal() is 0 or
// the signal number; StopExitCode() is 130 or 143 for it (0 for none).
#pragma once

namespace cloudplane {

void InstallStopSignals();
int StopSignal();
int StopExitCode();
}  // namespace cloudplane
