// AppendNumber: a non-negative number in decimal at the end of a string,
// for the escape sequences the terminal host builds by the thousand a frame
// (no locale, no allocation beyond the string's own).
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace cloudplane {

inline void AppendNumber(unsigned value, std::string& out) {
  std::array<char, 12> digits{};
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out += digits[--count];
}

inline void AppendNumber(int value, std::string& out) { AppendNumber(static_cast<unsigned>(value), out); }

}  // namespace cloudplane
