// Putting the terminal's screen back, on every ending a terminal run can
// have, and around a suspend.
//
// kEnterScreen switches to the alternate screen, hides the cursor and turns
// off wrapping at the right edge; kLeaveScreen undoes all three and the
// colours, and ends a synchronized update that a frame cut short left open. The ordinary ends (the last frame, a key, a
// stop signal) restore it in order: the writer leaves the screen, the keyboard its input modes. For the others the
// writer keeps a record here while the screen is on (RememberScreen, ForgetScreen): InstallCrashRestore() makes
// SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT leave the screen, with async-signal-safe calls only, and point the
// writer's descriptor at /dev/null, so that nothing it writes while the crash takes its course lands on the ordinary
// screen; then the signal takes its course as it would have (the process's
// own handlers give the keyboard modes back, signals.h).
// LeaveScreenNow() and EnterScreenNow() do the same around Ctrl+Z
// (terminal_output.h): async-signal-safe, and nothing while the screen is
// off.
#pragma once

#include <string_view>

namespace cloudplane {

inline constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[?7l";
inline constexpr std::string_view kLeaveScreen = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

void RememberScreen(int fd);
void ForgetScreen();
void LeaveScreenNow();
void EnterScreenNow();

void InstallCrashRestore();

}  // namespace cloudplane
