// WindowsErrorText: the system's one-line message for a Windows error code
// (GetLastError()), in UTF-8 without its closing full stop, e.g. "The system
// cannot find the path specified"; "error N" when the system has none.
// Windows builds only.
#pragma once

#include <string>

namespace cloudplane {

std::string WindowsErrorText(unsigned long code);

}  // namespace cloudplane
