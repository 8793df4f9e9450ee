// UTF-8 as the writers need it: encoding a character, and walking text that
// the document reader made (always valid UTF-8, at most 3 bytes a
// character, since all of code page 437 lies in the Basic Multilingual
// Plane).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace m11view {

// The longest UTF-8 of a character the writers meet: nothing lies beyond the
// Basic Multilingual Plane.
inline constexpr size_t kMaxUtf8Bytes = 3;

// The UTF-8 of `c` (at most kMaxUtf8Bytes) at `out`; returns the end.
constexpr char *encodeUtf8(char32_t c, char *out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Whether `b` continues a character rather than starting one.
constexpr bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

inline void appendUtf8(std::string &out, char32_t c) {
  char bytes[kMaxUtf8Bytes];
  out.append(bytes, static_cast<size_t>(encodeUtf8(c, bytes) - bytes));
}

// The character that starts at `at`, moving `at` past it. `text` must be
// valid UTF-8 of at most 3 bytes a character, and `at` inside it.
inline char32_t nextUtf8(std::string_view text, size_t &at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    at += 1;
    return lead;
  }
  if (lead < 0xE0) {
    const char32_t c = (char32_t{lead} & 0x1F) << 6 | (byte(at + 1) & 0x3F);
    at += 2;
    return c;
  }
  const char32_t c = (char32_t{lead} & 0x0F) << 12 | (char32_t{byte(at + 1)} & 0x3F) << 6 |
                     (byte(at + 2) & 0x3F);
  at += 3;
  return c;
}

}  // namespace m11view
