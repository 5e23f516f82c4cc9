#include "host/process/terminal.h"

#include <unistd.h>

namespace cloudplane {

bool IsTerminal(int descriptor) { return isatty(descriptor) != 0; }

}  // namespace cloudplane
