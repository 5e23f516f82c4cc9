// RunTerminal: the program drawn in the terminal it runs in (--terminal),
// with no window system: locally, or over SSH.
//
// The emulated PC runs on this thread, paced at --fps (70.086 Hz by default);
// a writer thread (terminal_writer.h) shows "Generating map..." as text, then
// the flight in half-block cells on the alternate screen, scaled to the
// terminal at 4:3 and centred, refitted at once when the terminal is resized.
// A key ends the run after the current frame and is read, not left for the
// shell. On every ending (the last frame, a key, Ctrl+C, SIGTERM, SIGHUP, and
// as far as it can a crash) the terminal gets its screen, cursor and modes
// back before anything else is printed. Returns the process exit code; 1,
// after one line, when standard output is not a terminal.
#pragma once

#include "host/process/options.h"

namespace cloudplane {

int RunTerminal(const Options& options);

}  // namespace cloudplane
