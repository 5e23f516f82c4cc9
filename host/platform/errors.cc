// What every platform's PrintError shares: the line built in a buffer of
// its own, its control characters escaped; each platform writes it
// (WriteStandardError in linux/errors.cc, windows/errors.cc).
#include "host/platform/errors.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace cloudplane {
namespace {

// The length of the well-formed UTF-8 character at the start of `text`, or
// 0 when its first byte starts none.
std::size_t CharacterLength(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0; };
  const auto within = [](std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80;  // the second byte's range, narrower after some leads
  std::uint8_t high = 0xBF;
  if (within(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (within(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (within(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (!within(byte(1), low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!within(byte(i), 0x80, 0xBF)) return 0;
  }
  return length;
}

// The C1 controls, U+0080 to U+009F: C2 80 to C2 9F.
bool IsC1Control(std::string_view character) {
  return character.size() == 2 && static_cast<std::uint8_t>(character[0]) == 0xC2 &&
         static_cast<std::uint8_t>(character[1]) <= 0x9F;
}

}  // namespace

std::size_t ShowText(std::string_view text, std::span<char> out, std::size_t& written) {
  static constexpr char kHex[] = "0123456789abcdef";
  written = 0;
  std::size_t taken = 0;
  while (taken < text.size()) {
    const std::string_view rest = text.substr(taken);
    const std::size_t length = CharacterLength(rest);
    const auto lead = static_cast<std::uint8_t>(rest[0]);
    // What the character becomes: itself, a named escape, or its bytes as
    // \xNN (a stray byte alone, a C1 control both of its bytes).
    std::array<char, 8> shown{};
    std::size_t size = 0;
    std::size_t consumed = length == 0 ? 1 : length;
    const bool control =
        length == 0 || (length == 1 && (lead < 0x20 || lead == 0x7F)) || IsC1Control(rest.substr(0, length));
    if (!control) {
      std::memcpy(shown.data(), rest.data(), length);
      size = length;
    } else if (lead == '\n' || lead == '\t' || lead == '\r') {
      shown[0] = '\\';
      shown[1] = lead == '\n' ? 'n' : lead == '\t' ? 't' : 'r';
      size = 2;
    } else {
      for (std::size_t i = 0; i < consumed; ++i) {
        const auto b = static_cast<std::uint8_t>(rest[i]);
        shown[size++] = '\\';
        shown[size++] = 'x';
        shown[size++] = kHex[b >> 4];
        shown[size++] = kHex[b & 0xF];
      }
    }
    if (written + size > out.size()) break;
    std::memcpy(out.data() + written, shown.data(), size);
    written += size;
    taken += consumed;
  }
  return taken;
}

std::string ShownText(std::string_view text) {
  std::string shown;
  std::array<char, 256> buffer{};
  while (!text.empty()) {
    std::size_t written = 0;
    text.remove_prefix(ShowText(text, buffer, written));
    shown.append(buffer.data(), written);
  }
  return shown;
}

void PrintError(std::string_view what) {
  std::fflush(stderr);
  static constexpr std::string_view kPrefix = "cloudplane: ";
  std::array<char, 4096> line{};
  std::memcpy(line.data(), kPrefix.data(), kPrefix.size());
  std::size_t length = kPrefix.size();
  // The shown text, a buffer at a time, keeping room for the newline.
  for (;;) {
    std::size_t written = 0;
    what.remove_prefix(ShowText(what, std::span<char>(line).subspan(length, line.size() - 1 - length), written));
    length += written;
    if (what.empty()) break;
    WriteStandardError(line.data(), length);
    length = 0;
  }
  line[length++] = '\n';
  WriteStandardError(line.data(), length);
}

}  // namespace cloudplane
