#include "host/process/option_values.h"

#include <algorithm>
#include <charconv>

namespace cloudplane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ReadWhole(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& value) {
  // from_chars in base 10 takes a '-' and digits only, and no leading '+'
  // or blanks; a minus sign before nothing but zeros reads as 0, so it is
  // allowed only where negative numbers are.
  if (text.empty() || (text.front() == '-' && min >= 0)) return false;
  std::int64_t read = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, read, 10);
  if (error != std::errc() || end != last || read < min || read > max) return false;
  value = read;
  return true;
}

bool ReadDecimal(std::string_view text, double min, double max, double& value) {
  // Digits, then at most one point with digits on at least one side of it.
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const bool digitsOnly =
      std::all_of(whole.begin(), whole.end(), IsDigit) && std::all_of(fraction.begin(), fraction.end(), IsDigit);
  if (!digitsOnly || (whole.empty() && fraction.empty())) return false;
  double read = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, read, std::chars_format::fixed);
  if (error != std::errc() || end != last || !(read >= min && read <= max)) return false;
  value = read;
  return true;
}

bool ReadChoice(std::string_view text, std::initializer_list<std::string_view> choices, int& value) {
  int position = 0;
  for (const std::string_view choice : choices) {
    if (text == choice) {
      value = position;
      return true;
    }
    ++position;
  }
  return false;
}

}  // namespace cloudplane
