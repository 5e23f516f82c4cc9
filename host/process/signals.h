// SIGINT, SIGTERM and SIGHUP as a request to end the run:
// InstallStopSignals() makes them set a flag that the hosts poll at each
// refresh, so the run ends like a key (text mode back, terminal restored,
// partial files removed); StopSignal() is 0 or the first signal's number;
// StopExitCode() is 130, 143 or 129 for it (0 for none).
#pragma once

namespace cloudplane {

void InstallStopSignals();
int StopSignal();
int StopExitCode();
}  // namespace cloudplane
