// Strings on their way into a JSON line. RapidJSON copies the bytes of a
// string as they are, so two things have to be settled before and after:
// - The bytes must be UTF-8. A check that fails half-way through a string
//   would leave a broken line behind, so every string is checked first and
//   a copy with U+FFFD for each ill-formed sequence is written instead.
// - JSON allows U+2028 and U+2029 raw inside strings, but readers that
//   split on every Unicode line terminator (JavaScript's, Python's
//   str.splitlines) would cut the record there; U+0085 is such a
//   terminator for Python too. They are written as \u escapes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace m11view {

struct Utf8Check {
  size_t validLength = 0;        // bytes up to the first ill-formed sequence
  bool hasLineSeparator = false; // U+0085, U+2028 or U+2029 within them
};

// Checks `text` up to its first ill-formed sequence.
Utf8Check checkUtf8(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD, one for each
// maximal subpart (the practice that the Unicode Standard recommends).
std::string repairUtf8(std::string_view text);

// Rewrites U+0085, U+2028 and U+2029 in `json` as \u escapes. Only
// strings can hold them, so any occurrence is in a string.
void escapeLineSeparators(std::string &json);

// The longest prefix of `text`, ending on a character boundary, whose
// escaped form inside a JSON string takes at most `room` bytes; at least
// one character even when that takes more, so that a caller always moves
// on.
size_t prefixFitting(std::string_view text, size_t room);

}  // namespace m11view
