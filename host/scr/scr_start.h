// RunScr: the program started as cloudplane.scr (StartedAsScr, scr_call.h),
// the way Windows starts a screensaver: the settings dialog, saving the
// choice; or the flight fullscreen (/s, ending at the first key, click or
// movement of the mouse) or in the preview window (/p HWND, until it goes
// away), as that choice says. Returns the exit code.
//
//   if (StartedAsScr(arguments[0])) return RunScr(arguments);
#pragma once

#include <string>
#include <vector>

namespace cloudplane {

// `arguments`: the whole command line, argv[0] first.
int RunScr(const std::vector<std::string>& arguments);

}  // namespace cloudplane
