#include "tests/dos/command_tail.h"

#include "dos/interrupts.h"

namespace cloudplane::dos {
namespace {

inline constexpr std::uint16_t kStandardError = 2;

// The PSP's command tail: a length byte, then the characters.
const unsigned char* CommandTail() {
  std::uintptr_t at = 0x80;
  asm("" : "+r"(at));                                 // an address in the PSP, not an object the compiler knows
  return reinterpret_cast<const unsigned char*>(at);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

bool CommandNumber(std::int32_t& value) {
  const unsigned char* tail = CommandTail();
  const unsigned char* at = tail + 1;
  const unsigned char* const end = at + tail[0];
  while (at < end && *at == ' ') ++at;
  bool negative = false;
  if (at < end && (*at == '-' || *at == '+')) negative = *at++ == '-';
  if (at == end) return false;
  std::int32_t magnitude = 0;
  for (; at < end && *at != ' '; ++at) {
    if (*at < '0' || *at > '9' || magnitude > 99999) return false;
    magnitude = magnitude * 10 + (*at - '0');
  }
  while (at < end && *at == ' ') ++at;
  if (at != end) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

int UsageError(const char* line) {
  std::uint16_t length = 0;
  while (line[length] != '\0') ++length;
  WriteHandle(kStandardError, line, length);
  WriteHandle(kStandardError, "\r\n", 2);
  return kUsageExit;
}

}  // namespace cloudplane::dos
