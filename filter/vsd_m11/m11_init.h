// M11Init: the decoder's static, read-only data - the three character
// tables and the keyword list of embedded commands, laid out as the 806
// bytes that information request 3 counts. Its contents are the format's
// own (format/m11_format.h); this is where the library keeps them.
#pragma once

#include <cstdint>

#include "m11_format.h"

inline constexpr unsigned kKeywordAreaSize = 512;

struct M11InitData {
  uint8_t symbolSet[m11_format::kCharTableSize];         // kSymbolCharSet
  uint8_t lineDrawingSet[m11_format::kCharTableSize];    // kLineDrawingCharSet
  uint8_t multinationalSet[m11_format::kCharTableSize];  // kMultinationalCharSet
  // m11_format::kKeywordList, then a NUL and zeros.
  char keywords[kKeywordAreaSize];
};
static_assert(sizeof(M11InitData) == 806, "M11Init is 806 bytes");
static_assert(sizeof(m11_format::kKeywordList) <= kKeywordAreaSize, "the list fits its area");

extern const M11InitData M11Init;
