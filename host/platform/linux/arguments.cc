#include "host/platform/arguments.h"

namespace cloudplane {

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace cloudplane
