// Readers for the values of command-line options, the same for every option.
//
// Each reads the whole of `text` into `value` and returns true, or returns
// false and leaves `value` as it was. Numbers are decimal only: no sign
// but a leading '-' where the range allows it, no blanks, no base prefix,
// so "0200000" is two hundred thousand, not an octal number; the empty text
// is never a value. What an option accepts is said once, where the option is
// declared (host/process/options.cc), and told to the user on a refusal.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace cloudplane {

// A whole number from `min` to `max`.
bool ReadWhole(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& value);

template <typename Int>
bool ReadWhole(std::string_view text, Int min, Int max, Int& value) {
  std::int64_t wide = 0;
  if (!ReadWhole(text, static_cast<std::int64_t>(min), static_cast<std::int64_t>(max), wide)) return false;
  value = static_cast<Int>(wide);
  return true;
}

// A decimal number with an optional fraction ("70", "70.086"), from `min`
// to `max`; no exponent, no "inf" or "nan".
bool ReadDecimal(std::string_view text, double min, double max, double& value);

// One of the given words, exactly; `value` becomes its position in the list.
bool ReadChoice(std::string_view text, std::initializer_list<std::string_view> choices, int& value);

}  // namespace cloudplane
