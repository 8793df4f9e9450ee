// The per-stream record. Every piece of decoding state lives here, so the
// filter's static data is only ever read and streams can run side by side.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vs_m11.h"
#include "vsd_m11/decoder_state.h"

struct FilterProc {
  // --- filter data: the save area first, cleared by VwStreamOpen ---
  DecoderState decoder;

  // --- host side: untouched by VwStreamOpen ---
  SoRtn routines[VW_ROUTINE_COUNT];  // slot order: IDs 1-13, 15, 16, 14, 17-65
  SoUser user1;
  SoUser user2;
  // Goes up with every change to the routine table, so that a run of
  // characters can hold its EmitChar across the calls and read the slot
  // again only after a change (see RunEmitChar). Wraps around freely: only
  // its inequality with a value read earlier counts.
  uint32_t routineChanges;

  // --- the decoder's, outside the filter data: invalidated by VwStreamOpen ---
  RulerLayout rulerLayout;
};

// The save area is the first 260 bytes; the filter data everything ahead of
// the routine table.
inline constexpr std::size_t kSaveAreaSize = VW_SAVE_AREA_SIZE;
inline constexpr std::size_t kFilterDataSize = offsetof(FilterProc, routines);

static_assert(offsetof(FilterProc, decoder) == 0);
static_assert(offsetof(FilterProc, decoder.subdocKind) == 4);
static_assert(offsetof(FilterProc, decoder.rulerText) == 8);
static_assert(offsetof(FilterProc, decoder.rulerText) + kRulerTextSize == kSaveAreaSize,
              "the save area ends with rulerText");
static_assert(offsetof(FilterProc, decoder.charTable) >= kSaveAreaSize);
static_assert(sizeof(void *) != 4 || kFilterDataSize == 1856,
              "with 32-bit pointers the filter data is 1856 bytes");
static_assert(sizeof(void *) != 8 || kFilterDataSize == 1864,
              "with 64-bit pointers the filter data is 1864 bytes");
static_assert(kFilterDataSize <= 0xFFFF, "information request 2 answers 16 bits");
