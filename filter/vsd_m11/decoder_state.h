// The decoder's state: everything that decoding one stream remembers. It is
// the filter data of the FilterProc (see vs_m11/filter_proc.h), which holds
// it first, so its layout is what hosts are told: the first 260 bytes are
// the save area, and the size up to the end is answered to information
// request 2.
#pragma once

#include <cstdint>

#include "m11_format.h"
#include "vs_m11.h"

inline constexpr unsigned kRulerTextSize = m11_format::kMaxRulerText + 1;  // with the NUL
inline constexpr unsigned kRecordBufSize = m11_format::kRecordBufSize;
inline constexpr unsigned kCommandBufSize = m11_format::kMaxCommandReach;
inline constexpr unsigned kMaxTabStops = 40;

// The character set in force, in the numbering of the charSet field.
enum CharSet : uint16_t {
  kNoCharSet = 0,
  kSymbolCharSet = 1,
  kLineDrawingCharSet = 2,
  kMultinationalCharSet = 3,
};

// Indexes into attrOn: one slot per attribute an attribute byte or a follow
// code turns on.
enum AttributeSlot : unsigned {
  kBoldSlot = 0,
  kUnderlineSlot = 1,
  kItalicSlot = 2,
  kStrikeThroughSlot = 3,
  kGraphicsFontSlot = 4,
};

struct DecoderState {
  // --- save area: what a resumed read needs; no pointers, 260 bytes ---
  uint32_t reserved;
  uint16_t subdocKind;     // a VW_SUBDOC_*; 0 = no subdocument open or pending
  uint16_t subdocVariant;  // a VW_NUMBER_*
  uint8_t rulerText[kRulerTextSize];  // last ruler, NUL-terminated; empty = none yet

  // --- the rest, cleared by VwStreamOpen ---
  const uint8_t *charTable;  // the table of charSet while one is active; see useCharSet
  uint8_t recordBuf[kRecordBufSize];  // body of the current record + NUL
  uint8_t commandBuf[kCommandBufSize];  // a command name without its bytes below '0'
  uint16_t charSet;  // a CharSet
  int32_t marginBase;  // twips, from the header
  TabStop tabStops[kMaxTabStops];
  uint32_t lineSpacing;
  uint32_t leftMargin;
  uint32_t rightMargin;
  uint32_t posL;
  uint32_t posB;
  uint32_t posRightIndent;
  uint16_t alignment;       // a VW_ALIGN_*
  uint16_t savedAlignment;  // what a centred line interrupts
  uint16_t attrOn[5];  // by AttributeSlot: 1 while the attribute is on
};

// What a ruler's text says by itself, apart from the state it is applied
// to, with the text it was worked out from. Not part of the filter data:
// it lives after the routine table (see vs_m11/filter_proc.h).
struct RulerLayout {
  bool valid;  // false from VwStreamOpen until a ruler is applied
  uint8_t text[kRulerTextSize];  // NUL-terminated
  uint32_t lineSpacing;
  // The place of the last letter of each, in twips; 0 where there is none
  // (no letter stands in columns 0 to 3).
  uint32_t posL, posB, posRightIndent, rightMargin;
  // The right-margin letters in column order, a run of one kind counted
  // once: the kinds alternate from the first.
  uint8_t marginRuns;
  bool firstMarginJustified;
  bool lastMarginJustified;
  // The tab stops are DecoderState::tabStops[0, stopCount): nothing else
  // writes them, so they are those of the last layout worked out.
  uint8_t stopCount;
};
