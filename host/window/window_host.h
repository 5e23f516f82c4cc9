// RunWindow: the program in a desktop window.
//
// The emulated PC runs on its own thread, paced at --fps (70.086 Hz by
// default); this thread owns the window, shows the newest screen at the
// display's rate and turns key presses and closing the window into waiting
// keystrokes. Returns the process exit code; 1, after one line on stderr,
// when no window can be opened.
#pragma once

#include "host/process/options.h"

namespace cloudplane {

int RunWindow(const Options& options);

}  // namespace cloudplane
