// The process exit codes that the hosts use besides the program's own
// (0 at the normal end, 203 after the run-time error report).
//
// StopExitCode() is the code for the stop signal that came
// (host/platform/signals.h): 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP
// where there is one, as a shell reports a process those signals ended;
// kExitOk when none has come.
#pragma once

namespace cloudplane {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;      // I/O error, no window
inline constexpr int kExitUsage = 2;        // bad option or value
inline constexpr int kExitHangup = 129;     // SIGHUP
inline constexpr int kExitInterrupt = 130;  // SIGINT
inline constexpr int kExitTerminate = 143;  // SIGTERM

int StopExitCode();

}  // namespace cloudplane
