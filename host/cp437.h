// Code page 437, the character set of the codes that the filter reports,
// as Unicode, and its UTF-8 encoding for output.
#pragma once

#include <cstdint>
#include <string>

namespace m11view {

// The Unicode character of a code page 437 code. Codes 1 to 31 and 127 are
// the PC's glyphs (20 the paragraph sign, 24 to 27 arrows); 0 has no glyph
// and is shown as a space.
char32_t cp437ToUnicode(uint8_t code);

// The UTF-8 bytes of a code, at most 3 of them; precomputed.
struct Utf8Char {
  char bytes[3];
  uint8_t length;
};
const Utf8Char &cp437Utf8(uint8_t code);

// Appends the UTF-8 encoding of a code.
inline void appendCp437(std::string &out, uint8_t code) {
  const Utf8Char &u = cp437Utf8(code);
  out.append(u.bytes, u.length);
}

// Appends any Unicode character as UTF-8.
void appendUtf8(std::string &out, char32_t c);

}  // namespace m11view
