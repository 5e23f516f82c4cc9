#include "host/process/view_options.h"

#include <charconv>
#include <cmath>

#include "driver/demo.h"

namespace cloudplane {
namespace {

// A whole number that fills all of `text`, in [low, high].
bool ReadWholeIn(std::string_view text, int low, int high, int& value) {
  int read = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, read);
  if (error != std::errc() || last != end || read < low || read > high) return false;
  value = read;
  return true;
}

}  // namespace

bool ReadView(std::string_view text, ViewKind& view) {
  if (text == "classic") {
    view = ViewKind::kClassic;
  } else if (text == "remaster") {
    view = ViewKind::kRemaster;
  } else {
    return false;
  }
  return true;
}

bool ReadSize(std::string_view text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  int w = 0;
  int h = 0;
  if (!ReadWholeIn(text.substr(0, x), kMinPictureWidth, kMaxPictureWidth, w) ||
      !ReadWholeIn(text.substr(x + 1), kMinPictureHeight, kMaxPictureHeight, h)) {
    return false;
  }
  width = w;
  height = h;
  return true;
}

bool ReadMoment(std::string_view text, double& counter) {
  // Plain decimals only: no exponent, no "inf" or "nan", no hexadecimal.
  if (text.empty() || text.find_first_not_of("+-.0123456789") != std::string_view::npos) return false;
  double read = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, read, std::chars_format::fixed);
  if (error != std::errc() || last != end || !std::isfinite(read) || read < kFirstFrame || read > kLastFrame) {
    return false;
  }
  counter = read;
  return true;
}

}  // namespace cloudplane
