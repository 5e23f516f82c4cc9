// CommandLineArguments: the program's arguments as UTF-8 strings, argv[0]
// first.
//
// On Linux they are argv as it came. On Windows argv arrives in the
// ANSI code page, which can't hold every file name; there they are read
// again from the wide command line (GetCommandLineW, CommandLineToArgvW)
// and converted, so a name such as "wolke-ä€.png" reaches the options
// intact. Falls back to argv when the system won't give the wide line.
#pragma once

#include <string>
#include <vector>

namespace cloudplane {

std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace cloudplane
