// The one signed decimal number on a DOS test program's command line, read
// from the command tail in the PSP (length at 80h, characters from 81h).
#pragma once

#include <cstdint>

namespace cloudplane::dos {

// False when the tail holds anything but one optionally signed number.
bool CommandNumber(std::int32_t& value);

// A line on standard error and the exit code for a bad command line.
int UsageError(const char* line);

inline constexpr int kUsageExit = 4;

}  // namespace cloudplane::dos
