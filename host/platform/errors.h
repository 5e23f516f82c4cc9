// PrintError: a problem told the way the program tells every problem, as one
// line on standard error: "cloudplane: " and what went wrong, lower case,
// then a newline.
#pragma once

#include <string_view>

namespace cloudplane {

void PrintError(std::string_view what);

}  // namespace cloudplane
