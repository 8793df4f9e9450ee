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

// The keyword list of embedded commands, in its fixed order, each keyword
// followed by one space; positions 12 to 15, 20 and 21 are the subdocument
// keywords Bh, EH, BF, EF, BC and EC. A macro, so that M11Init stores it
// and the command lookup can index it at compile time from the same text.
#define M11_KEYWORD_LIST                                                  \
  "BB Eb PItch CW Columns Document DAte DR FIle Font "       /*  0-9  */ \
  "PS GF Bh EH BF EF LS Orientation Arc BOX "                /* 10-19 */ \
  "BC EC CIRcle Line Join CI Number NS LN LF "               /* 20-29 */ \
  "LM LR LT OF Page XY DP PL PT So "                         /* 30-39 */ \
  "Vt VERtical SCale TIme VR "                               /* 40-44 */ \
  "I1 I2 I3 I4 I5 I6 I7 I8 I9 I10 I11 I12 I13 I14 I15 I16 I17 I18 I19 I20 " \
  "N1 N2 N3 N4 N5 N6 N7 N8 N9 N10 N11 N12 N13 N14 N15 N16 N17 N18 N19 N20 " \
  "T1s T2s T3s T4s T5s T6s T7s T8s T9s T10s T11s T12s T13s T14s T15s T16s T17s T18s T19s T20s "

inline constexpr unsigned kKeywordCount = 105;
static_assert(sizeof(M11_KEYWORD_LIST) <= kKeywordAreaSize, "the list fits its area");
