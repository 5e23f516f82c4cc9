// The signals of a native run: SIGINT, SIGTERM and SIGHUP end the run like a
// key; every other signal that would end the process leaves nothing behind.
//
// InstallStopSignals() makes the stop signals set a flag that the hosts poll
// at each refresh, so the run ends like a key (text mode back, terminal
// restored, partial files removed); StopSignal() is 0 or the first signal's
// number (StopExitCode, host/process/exit_codes.h, makes it the exit code).
// A stop signal also wakes whoever waits, whichever thread it lands on:
// WaitForStopSignal(timeout) sleeps until one has come or the time is up and
// says whether one has, and StopSignalDescriptor() becomes readable for good
// once one has (-1 before InstallStopSignals), to poll beside a descriptor.
//
// It also sets up the rest, once:
// - SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU
//   and, best effort, the crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
//   SIGTRAP, SIGSYS) run CleanUpForExit(), then take their course as they
//   would have (the default action, or a sanitizer's handler);
// - SIGXFSZ is ignored, so a file that outgrows the size limit fails to be
//   written (EFBIG) and is dropped like one on a full disk;
// - Ctrl+Z (SIGTSTP) puts the terminal's modes back before the process
//   stops, and SIGCONT takes the keyboard modes again when the process is
//   the foreground job (terminal_modes.h).
// A signal ignored when the program starts (nohup, a background job of a
// shell without job control) stays ignored.
//
// CleanUpForExit() puts the terminal's modes back and removes every
// temporary file (linux/temporaries.h). It is async-signal-safe, for any end the
// process can't survive: a fatal signal, a lost display connection.
//
// On Windows the stop signals are the console's control events: Ctrl+C,
// Ctrl+Break and closing the console stand for SIGINT (SIGTERM and SIGHUP
// don't exist there). WaitForStopSignal() waits on an event and a
// high-resolution timer; there is no stop descriptor (-1) and nothing for
// CleanUpForExit() to do, as a temporary file goes with its handle.
#pragma once

#include <chrono>

namespace cloudplane {

void InstallStopSignals();
int StopSignal();

bool WaitForStopSignal(std::chrono::nanoseconds timeout);
int StopSignalDescriptor();

void CleanUpForExit();

}  // namespace cloudplane
