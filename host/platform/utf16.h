// UTF-8 and UTF-16, the encodings of the program's strings and of Windows'
// wide API: file names and the command line cross between them there.
//
// Utf8FromUtf16 and Utf16FromUtf8 convert whole strings. What can't be
// converted (an unpaired surrogate, a malformed or overlong UTF-8 sequence,
// a code point above U+10FFFF or in the surrogate range) becomes U+FFFD, one
// for each unit or byte it spans, so a conversion always succeeds and never
// drops text silently. On Windows, WideFromUtf8 and Utf8FromWide do the
// same for wchar_t strings, which are UTF-16 there.
#pragma once

#include <string>
#include <string_view>

namespace cloudplane {

std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);

#if defined(_WIN32)
inline std::wstring WideFromUtf8(std::string_view text) {
  const std::u16string units = Utf16FromUtf8(text);
  return {units.begin(), units.end()};
}
inline std::string Utf8FromWide(std::wstring_view text) {
  return Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}
#endif

}  // namespace cloudplane
