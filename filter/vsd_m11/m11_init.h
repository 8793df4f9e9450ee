// M11Init: the decoder's static, read-only data - the three character
// tables and the keyword list of embedded commands.
#pragma once

#include <cstdint>

inline constexpr unsigned kCharTableSize = 98;  // input codes 30 to 127
inline constexpr unsigned kCharTableFirst = 30;
inline constexpr unsigned kKeywordAreaSize = 512;

struct M11InitData {
  uint8_t symbolSet[kCharTableSize];        // charSet 1
  uint8_t lineDrawingSet[kCharTableSize];   // charSet 2
  uint8_t multinationalSet[kCharTableSize]; // charSet 3
  // Keywords, each followed by one space, then a NUL and zeros. Lowercase
  // marks how much a command must spell (see CompareCommands).
  char keywords[kKeywordAreaSize];
};
static_assert(sizeof(M11InitData) == 806, "M11Init is 806 bytes");

extern const M11InitData M11Init;
