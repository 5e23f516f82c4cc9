// The process exit codes that the hosts use besides the program's own
// (0 at the normal end, 203 after the run-time error report).
#pragma once

namespace cloudplane {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;      // I/O error, no window
inline constexpr int kExitUsage = 2;        // bad option or value
inline constexpr int kExitHangup = 129;     // SIGHUP
inline constexpr int kExitInterrupt = 130;  // SIGINT
inline constexpr int kExitTerminate = 143;  // SIGTERM

}  // namespace cloudplane
