// HideOwnConsole: started from Explorer, the Windows program has a console
// of its own that Windows opened for it; with the window up it is only in
// the way, so the window module hides it (it closes with the program). A
// console shared with a shell stays, and elsewhere there is nothing to hide
// (own_console.cc, own_console_windows.cc).
#pragma once

namespace cloudplane {

void HideOwnConsole();

}  // namespace cloudplane
