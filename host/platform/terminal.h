// IsTerminal: whether a standard descriptor (0, 1 or 2) is a terminal that
// a person watches, a console on Windows: where a progress line redrawn
// with \r is worth showing. /dev/null and NUL are not. TerminalColumns: its
// width in columns, or 0 when it isn't one or won't say.
#pragma once

namespace cloudplane {

bool IsTerminal(int descriptor);
int TerminalColumns(int descriptor);

}  // namespace cloudplane
