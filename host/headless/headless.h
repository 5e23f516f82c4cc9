// RunHeadless: the program with no window and no display needed.
//
// Standard input is the keyboard (a waiting byte is a waiting keystroke; see
// stdin_keyboard.h; unpaced, it is asked at most once a millisecond), or
// there is none with --keyboard none; console text
// goes to stderr, refreshes are unpaced unless --fps asks for a rate.
// Returns the process exit code.
#pragma once

#include "host/process/options.h"

namespace cloudplane {

int RunHeadless(const Options& options);

}  // namespace cloudplane
