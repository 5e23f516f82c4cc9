// UTF-8 and UTF-16 as the Windows build converts file names and its command
// line: valid text both ways unchanged, each malformed unit or byte one
// U+FFFD.
#include "host/platform/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace cloudplane {
namespace {

// Each pair is compared in both directions on its own, so a mistake in one converter can't be
// cancelled by the same mistake in the other, as in a round trip. The bytes F0 9F 98 80, for one,
// are U+1F600 and must become the two units D83D DE00.
TEST(Utf16Test, ValidTextConvertsBothWays) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  const Case kCases[] = {
      {"empty", "", u""},
      {"ASCII", "C:\\demo\\run.gif", u"C:\\demo\\run.gif"},
      {"two and three bytes", "wolke-\xC3\xA4\xE2\x82\xAC.png", u"wolke-\u00E4\u20AC.png"},
      {"last of two bytes, first of three", "\xDF\xBF\xE0\xA0\x80", u"\u07FF\u0800"},
      {"beside the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
      {"four bytes, a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
  }
}

// Checked one way only: U+FFFD, the bytes EF BF BD, can't be turned back into the lone surrogate
// it replaced.
TEST(Utf16Test, UnpairedSurrogatesBecomeReplacementCharacters) {
  struct Case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  };
  // The letter after an escape is z because a to f would be read as further digits of the \x
  // escape.
  const Case kCases[] = {
      {"high at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
      {"high before a letter", u"\xD83Dz", "\xEF\xBF\xBDz"},
      {"low alone", u"\xDE00", "\xEF\xBF\xBD"},
      {"low before high", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
  }
}

// After a bad byte decoding goes on at the very next one, so E2 82 z gives two replacements and
// keeps the z. Sequences of the right shape are refused by value too: ED A0 80 would be U+D800 and
// F4 90 80 80 would be U+110000.
TEST(Utf16Test, MalformedUtf8BecomesOneReplacementPerByte) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  const Case kCases[] = {
      {"a lone continuation byte", "a\x80z", u"a\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"cut short at the end", "x\xE2\x82", u"x\uFFFD\uFFFD"},
      {"cut short by a letter", "\xE2\x82z", u"\uFFFD\uFFFDz"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"no such lead byte", "\xF8\xFF", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
  }
}

}  // namespace
}  // namespace cloudplane
