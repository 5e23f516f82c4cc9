// PrintError: a problem told the way the program tells every problem, as one
// line on standard error: "cloudplane: " and what went wrong, lower case,
// then a newline.
//
// The line stays one line whatever it quotes: control characters (a
// newline, an escape sequence, BEL, the C1 controls) and bytes that are not
// UTF-8 are shown escaped, as ShownText() shows them (\n, \t, \r, else
// \xNN), so an argument or a file name echoed in it can't split it or drive
// the terminal. PrintError allocates nothing, so it can tell of an
// exhausted memory too; a line of up to 4 KiB goes out in one write, so
// lines from two threads never interleave.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace cloudplane {

void PrintError(std::string_view what);

// `text` with its control characters and stray bytes escaped; other UTF-8
// characters, and backslashes, as they are.
std::string ShownText(std::string_view text);

// The same into `out`: writes the shown form of as much of `text` as fits
// (never half a character or half an escape) and returns how many bytes of
// `text` it took; `written` is how many bytes of `out` it filled.
std::size_t ShowText(std::string_view text, std::span<char> out, std::size_t& written);

// The platform's form: `size` bytes to standard error, retried until all
// are written or the descriptor fails.
void WriteStandardError(const char* bytes, std::size_t size);

}  // namespace cloudplane
