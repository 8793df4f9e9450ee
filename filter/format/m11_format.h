// The Mass 11 file format: every fact of the bytes on disk, named once.
//
// The decoder reads documents by these names, the writer in tools/ writes
// them by the same names, and tests and hosts that look at the bytes
// themselves include this header too. It is private: never installed, and
// nothing in it is part of the interface with hosts (that is vs_m11.h, with
// the values that travel through the output routines).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace m11_format {

// ---- The document header -------------------------------------------------
// A document begins with a header of 500 bytes; the records follow it. Of
// the header only the margin base is read: one or two ASCII digits at
// offsets 115 and 116 (the second a space when absent), in columns.
inline constexpr std::size_t kHeaderSize = 500;
inline constexpr std::size_t kMarginDigitsOffset = 115;
inline constexpr std::size_t kMarginDigitCount = 2;
inline constexpr uint8_t kNoSecondDigit = ' ';

// A column of a ruler (and of the margin base) is 144 twips: ten to the inch.
inline constexpr uint32_t kTwipsPerColumn = 144;

// ---- Records -----------------------------------------------------------------
// A record: a pad byte where it would begin at an odd offset, its length
// (16 bits, low byte first, counting the type byte and the body), the type
// byte and the body. Every type but the ruler's is text.
inline constexpr uint8_t kTextRecordType = 0;
inline constexpr uint8_t kRulerRecordType = 5;

// A reader keeps a body in a buffer of 1024 bytes with a NUL after it, so
// no more than 1023 bytes of a body count.
inline constexpr std::size_t kRecordBufSize = 1024;
inline constexpr std::size_t kMaxBodySize = kRecordBufSize - 1;

// A reader keeps the text of the last ruler in 252 bytes with a NUL after
// it, so no more than 251 characters of a ruler count.
inline constexpr std::size_t kMaxRulerText = 251;

// ---- Bytes of a text body ----------------------------------------------------
// Bytes 32 to 125 are text; '<' may begin an embedded command. Below 32 and
// from 126 on a byte is a control byte: these have a meaning, every other
// one is dropped.
inline constexpr uint8_t kFirstText = 32;
inline constexpr uint8_t kLastText = 125;
constexpr bool isTextByte(uint8_t b) { return b >= kFirstText && b <= kLastText; }

enum ControlByte : uint8_t {
  kTwoSpaces = 3,
  kOneSpace = 4,
  kLeadOneCharacter = 129,    // attribute byte, one set character, then all ends
  kEndAttributes = 131,       // ends every attribute and the character set
  kLeadAttributes = 133,      // attribute byte; what it turns on stays on
  kLeadMultinational = 137,   // skip byte, attribute byte, one multinational character
  kEndAttributes2 = 139,      // as 131
  kLeadAttributesSkip = 141,  // skip byte, attribute byte; as 133
};

// ---- The attribute byte of an escape sequence --------------------------------
// Its bits turn attributes on; bit 4 says a follow code comes next. Some
// whole values mean something else: a parameter byte, a literal byte, or the
// choice of a character set.
enum AttributeBit : uint8_t {
  kBoldBit = 1,
  kUnderlineBit = 2,
  kFollowCodeBit = 4,
  kStrikeThroughBit = 8,
  kGraphicsFontBit = 16,
};
inline constexpr uint8_t kAnyAttributeBit = kBoldBit | kUnderlineBit | kStrikeThroughBit |
                                            kGraphicsFontBit;

enum AttributeByte : uint8_t {
  kLiteralByte = 52,     // the next byte is a character of the document as it stands
  kParameterByte = 255,  // the next byte is a parameter (and, but after lead
  kParameterByte2 = 254, // byte 129, a space there runs on through the spaces)
};

// The attribute bytes that choose a character set. Line drawing also carries
// bit 16, the graphics font.
enum CharacterSetSelector : uint8_t {
  kSelectSymbol = 64,         // '@'
  kSelectLineDrawing = 48,    // '0'
  kSelectMultinational = 128,
};

// ---- Follow codes: the byte after an attribute byte with bit 4 -----------------
enum FollowCode : uint8_t {
  kFollowTwoSpaces = 3,
  kFollowOneSpace = 4,
  kFollowStopSpace = ' ',     // stop here, as 'A'
  kFollowItalic = '"',        // italic on, or off again
  kFollowHash = '#',          // the character '#'
  kFollowPageNumber = '*',
  kFollowSoftHyphen = '-',
  kFollowStop = 'A',          // the end of a paragraph: a reader may stop here
  kFollowPageBreak = 'B',
  kFollowCentre = 'C',        // centre this line
  kFollowDate = 'D',
  kFollowFootnoteEnd = 'E',   // closes what is open
  kFollowFootnoteBegin = 'F',
  kFollowPageBreak2 = 'P',    // as 'B'
  kFollowTab = 'T',
  kFollowNonBreakingSpace = '~',
};

// ---- Character sets ---------------------------------------------------------------
// While a set is chosen, text bytes are its input codes; one-character
// escapes take codes 30 to 127. Each table gives the code page 437 output
// of input codes 30 to 127; 0 where the set has no character (a reader shows
// a space).
inline constexpr uint8_t kFirstSetCode = 30;
inline constexpr uint8_t kLastSetCode = 127;
inline constexpr std::size_t kCharTableSize = kLastSetCode - kFirstSetCode + 1;
constexpr bool isSetCode(uint8_t c) { return c >= kFirstSetCode && c <= kLastSetCode; }
using CharTable = std::array<uint8_t, kCharTableSize>;

// Mathematical signs, Greek letters, arrows, box corners. Ten to a row,
// starting at the code in the row's comment.
inline constexpr CharTable kSymbolTable = {
    /*  30 */ 0,   0,   0,   251, 169, 196, 244, 245, 179, 218,
    /*  40 */ 192, 191, 217, 0,   0,   0,   0,   0,   0,   0,
    /*  50 */ 0,   92,  47,  0,   0,   62,  91,  249, 93,  241,
    /*  60 */ 243, 0,   242, 0,   0,   0,   236, 246, 0,   0,
    /*  70 */ 232, 226, 126, 0,   233, 0,   0,   0,   0,   240,
    /*  80 */ 0,   0,   248, 228, 0,   20,  251, 234, 0,   0,
    /*  90 */ 0,   0,   239, 0,   0,   0,   170, 224, 225, 0,
    /* 100 */ 235, 238, 237, 0,   0,   0,   0,   0,   0,   230,
    /* 110 */ 0,   0,   227, 0,   0,   229, 231, 247, 159, 0,
    /* 120 */ 0,   0,   0,   27,  24,  26,  25,  0,
};

// Single and double box-drawing pieces.
inline constexpr CharTable kLineDrawingTable = {
    /*  30 */ 0,   0,   0,   0,   0,   47,  186, 250, 196, 0,
    /*  40 */ 92,  0,   205, 0,   0,   199, 0,   0,   181, 213,
    /*  50 */ 184, 212, 190, 214, 183, 211, 189, 198, 0,   207,
    /*  60 */ 0,   182, 0,   0,   0,   0,   0,   0,   0,   0,
    /*  70 */ 47,  0,   0,   0,   92,  0,   0,   0,   0,   0,
    /*  80 */ 0,   0,   0,   0,   47,  0,   0,   0,   0,   92,
    /*  90 */ 240, 209, 0,   210, 179, 0,   219, 205, 206, 202,
    /* 100 */ 201, 203, 187, 200, 188, 0,   217, 191, 218, 192,
    /* 110 */ 197, 216, 215, 196, 204, 0,   195, 180, 193, 194,
    /* 120 */ 179, 185, 186, 0,   0,   249, 219, 0,
};

// Input code + 128 is a letter of the 8-bit multinational set.
inline constexpr CharTable kMultinationalTable = {
    /*  30 */ 158, 159, 219, 173, 155, 156, 0,   157, 0,   0,
    /*  40 */ 0,   169, 166, 174, 0,   0,   0,   0,   248, 241,
    /*  50 */ 253, 0,   0,   230, 20,  217, 0,   0,   167, 175,
    /*  60 */ 172, 171, 0,   168, 145, 0,   143, 142, 142, 143,
    /*  70 */ 146, 128, 0,   144, 0,   0,   0,   0,   0,   0,
    /*  80 */ 0,   165, 0,   0,   0,   0,   153, 0,   0,   0,
    /*  90 */ 0,   0,   154, 0,   0,   225, 133, 160, 131, 132,
    /* 100 */ 132, 134, 145, 135, 138, 130, 136, 137, 141, 161,
    /* 110 */ 140, 139, 240, 164, 165, 162, 147, 148, 148, 0,
    /* 120 */ 141, 151, 163, 150, 129, 152, 0,   0,
};

// ---- Embedded commands: '<' name '=' value '>' ------------------------------------
// The '>' stands at most 40 bytes after the '<', so at most 39 bytes lie
// between them. Only bytes from '0' up count in the name and the value; the
// name is what comes before the last '='.
inline constexpr uint8_t kCommandOpen = '<';
inline constexpr uint8_t kCommandClose = '>';
inline constexpr uint8_t kCommandEquals = '=';
inline constexpr std::size_t kMaxCommandReach = 40;
inline constexpr std::size_t kMaxCommandInner = kMaxCommandReach - 1;
inline constexpr uint8_t kFirstCommandByte = '0';

// The keywords of embedded commands, in their fixed order, each followed by
// one space. Lowercase marks how much of a keyword a name must spell: up to
// and including its first lowercase letter (or all of it).
inline constexpr char kKeywordList[] =
    "BB Eb PItch CW Columns Document DAte DR FIle Font "       /*  0-9  */
    "PS GF Bh EH BF EF LS Orientation Arc BOX "                /* 10-19 */
    "BC EC CIRcle Line Join CI Number NS LN LF "               /* 20-29 */
    "LM LR LT OF Page XY DP PL PT So "                         /* 30-39 */
    "Vt VERtical SCale TIme VR "                               /* 40-44 */
    "I1 I2 I3 I4 I5 I6 I7 I8 I9 I10 I11 I12 I13 I14 I15 I16 I17 I18 I19 I20 "
    "N1 N2 N3 N4 N5 N6 N7 N8 N9 N10 N11 N12 N13 N14 N15 N16 N17 N18 N19 N20 "
    "T1s T2s T3s T4s T5s T6s T7s T8s T9s T10s T11s T12s T13s T14s T15s T16s T17s T18s T19s T20s ";
inline constexpr unsigned kKeywordCount = 105;
inline constexpr std::size_t kMaxKeywordLength = 11;

// The keyword at `position` of the list, as the list spells it.
constexpr std::string_view keywordAt(unsigned position) {
  std::size_t start = 0;
  for (; position > 0; --position) {
    while (kKeywordList[start] != ' ') ++start;
    ++start;
  }
  std::size_t end = start;
  while (kKeywordList[end] != ' ') ++end;
  return std::string_view(kKeywordList).substr(start, end - start);
}

// The keywords that open and close subdocuments, by their place in the list.
enum SubdocumentKeyword : uint8_t {
  kBeginHeader = 12,   // Bh
  kEndHeader = 13,     // EH
  kBeginFooter = 14,   // BF
  kEndFooter = 15,     // EF
  kBeginComment = 20,  // BC
  kEndComment = 21,    // EC
};

// The value's digit that numbers a header or footer (or opens a comment).
inline constexpr uint8_t kFirstNumberDigit = '1';
inline constexpr uint8_t kSecondNumberDigit = '2';

// ---- Rulers ----------------------------------------------------------------------------
// A ruler's text: two bytes of its own, the line spacing as two digits at 2
// and 3, then one letter per column from column 4 on.
inline constexpr std::size_t kSpacingTensAt = 2;
inline constexpr std::size_t kSpacingUnitsAt = 3;
inline constexpr std::size_t kFirstRulerColumn = 4;

enum RulerLetter : uint8_t {
  kRulerLeftIndent = 'L',
  kRulerFirstLineIndent = 'B',
  kRulerRightIndent = '<',
  kRulerRightMargin = 'R',         // the right margin, text not justified
  kRulerJustifiedMargin = 'J',     // the right margin, text justified
  kRulerLeftTab = 'T',
  kRulerLeftTab2 = 'W',
  kRulerRightTab = '>',
  kRulerCentreTab = 'V',
  kRulerDecimalTab = 'D',
};

// The column before a tab stop gives its leader; the one after a decimal
// stop its decimal character (a '.' unless one of the listed marks).
enum RulerLeader : uint8_t {
  kLeaderUnderline = '_',
  kLeaderHyphen = '-',
  kLeaderDots = ',',  // shown as '.'
};

}  // namespace m11_format
