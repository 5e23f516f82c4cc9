// Putting the terminal back, on every ending a terminal run can have.
//
// kEnterScreen switches to the alternate screen, hides the cursor and turns
// off wrapping at the right edge; kLeaveScreen undoes all three and the
// colours. The ordinary ends (the last frame, a key, a stop signal) restore
// the terminal in order: the writer leaves the screen, the keyboard puts its
// input modes back. For a crash, the parts keep a record here as they take
// the terminal over (RememberInputModes, RememberScreen) and give it back
// (Forget...); InstallCrashRestore() makes SIGSEGV, SIGBUS, SIGILL, SIGFPE
// and SIGABRT put back what the record holds, with async-signal-safe calls
// only, before the signal takes its course as it would have.
#pragma once

#include <termios.h>

#include <string_view>

namespace cloudplane {

inline constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[?7l";
inline constexpr std::string_view kLeaveScreen = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

void RememberInputModes(int fd, const termios& saved);
void ForgetInputModes();
void RememberScreen(int fd);
void ForgetScreen();

void InstallCrashRestore();

}  // namespace cloudplane
