// The per-stream record. Every piece of decoding state lives here, so the
// filter's static data is only ever read and streams can run side by side.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vs_m11.h"

inline constexpr unsigned kRulerTextSize = 252;
inline constexpr unsigned kRecordBufSize = 1024;
inline constexpr unsigned kCommandBufSize = 40;
inline constexpr unsigned kMaxTabStops = 40;

// Indexes into attrOn, one per attribute code.
enum AttrIndex : unsigned { kAttr2 = 0, kAttr4 = 1, kAttr5 = 2, kAttr10 = 3, kAttr11 = 4 };

struct FilterProc {
  // --- save area: what a resumed read needs; no pointers, 260 bytes ---
  uint32_t reserved;
  uint16_t subdocKind;     // 0 = no subdocument open or pending
  uint16_t subdocVariant;
  uint8_t rulerText[kRulerTextSize];  // last ruler, NUL-terminated; empty = none yet

  // --- the rest of the filter data, cleared by VwStreamOpen ---
  const uint8_t *charTable;  // active CharTable, one of those in M11Init
  uint8_t recordBuf[kRecordBufSize];  // body of the current record + NUL
  uint8_t commandBuf[kCommandBufSize];  // compacted embedded command + NUL
  uint16_t charSet;  // 0 none, 1 symbol, 2 line drawing, 3 multinational
  int32_t marginBase;  // twips, from the header
  TabStop tabStops[kMaxTabStops];
  uint32_t lineSpacing;
  uint32_t leftMargin;
  uint32_t rightMargin;
  uint32_t posL;
  uint32_t posB;
  uint32_t posRightIndent;
  uint16_t alignment;
  uint16_t savedAlignment;
  uint16_t attrOn[5];  // codes 2, 4, 5, 10, 11

  // --- host side: untouched by VwStreamOpen ---
  SoRtn routines[VW_ROUTINE_COUNT];  // slot order: IDs 1-13, 15, 16, 14, 17-65
  SoUser user1;
  SoUser user2;
};

// The save area is the first 260 bytes; the filter data everything ahead of
// the routine table.
inline constexpr std::size_t kSaveAreaSize = VW_SAVE_AREA_SIZE;
inline constexpr std::size_t kFilterDataSize = offsetof(FilterProc, routines);

static_assert(offsetof(FilterProc, subdocKind) == 4);
static_assert(offsetof(FilterProc, rulerText) == 8);
static_assert(offsetof(FilterProc, rulerText) + kRulerTextSize == kSaveAreaSize,
              "the save area ends with rulerText");
static_assert(offsetof(FilterProc, charTable) >= kSaveAreaSize);
static_assert(sizeof(void *) != 4 || kFilterDataSize == 1856,
              "with 32-bit pointers the filter data is 1856 bytes");
static_assert(kFilterDataSize <= 0xFFFF, "information request 2 answers 16 bits");
