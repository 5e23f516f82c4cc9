// ListOptions: the command line as data, for the tools that are built from
// it (the shell completions, the manual page's check).
//
// One line per option that --help shows, in its order, five fields apart by
// tabs:
//
//   NAMES  VALUE  COUNT  CANDIDATES  DESCRIPTION
//
// NAMES is "-h,--help" or "--headless"; VALUE the value's name as --help
// shows it, empty for a flag; COUNT "many" for an option that may be given
// again, else "once"; CANDIDATES what a shell offers for the value, words
// apart by spaces: "*.png" for the files (and folders) of that ending,
// "N:*.png" for a frame number, a colon and such a file, "*/" for folders,
// any other word as itself (every word a value's shape names, "stdin" and
// "none" for "stdin|none"); empty when there is nothing to offer (a number,
// a size).
#pragma once

#include <string>

#include "host/process/option_table.h"

namespace cloudplane {

std::string ListOptions(const OptionTable& table);

}  // namespace cloudplane
