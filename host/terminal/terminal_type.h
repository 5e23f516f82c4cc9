// TerminalTypeProblem: whether the terminal's type (TERM) is one that can
// show the flight: cursor moves, colours, an alternate screen.
//
// Empty when it can; otherwise why not, in a few words for an error line:
// TERM unset, TERM=dumb (a terminal that only prints lines), or a type this
// system has no terminfo entry for (looked for where terminfo readers look:
// $TERMINFO, ~/.terminfo, $TERMINFO_DIRS, /etc/terminfo, /lib/terminfo,
// /usr/share/terminfo, each by the name's first letter or its hex code).
// The type shown in the line has its control characters escaped.
#pragma once

#include <string>

namespace cloudplane {

std::string TerminalTypeProblem(const char* term);

}  // namespace cloudplane
