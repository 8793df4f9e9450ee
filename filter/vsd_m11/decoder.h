// The decoder's internal steps, shared by the files of vsd_m11.
#pragma once

#include <cstdint>

#include "vs_m11/filter_proc.h"

namespace vsd_m11 {

// The body of the current record in recordBuf, read through one index.
//
// Every step of text decoding takes its bytes through take(): the byte at
// the read index, then the index moves on. Indexes 0 to length-1 hold the
// body, index `length` its terminating NUL; anything past that reads as 0,
// so a sequence that runs off the end of the body sees zeros whatever
// earlier records left in the buffer, and no step can reach outside it.
struct BodyCursor {
  const uint8_t *body;
  uint16_t length;
  uint16_t index;

  bool more() const { return index < length; }
  uint8_t take() {
    const uint8_t b = index < length ? body[index] : 0;
    ++index;
    return b;
  }
};

// Text byte loop over recordBuf[0, length). Sets stopPending when an escape
// sequence asks to stop; never clears it.
void decodeTextRecord(FilterProc &p, uint16_t length, bool &stopPending);

// Escape sequences: the attribute byte `a` of a sequence with lead byte
// `lead`, and the bytes it calls for. Returns 1 for a stop request.
int32_t switchit(BodyCursor &cursor, int16_t a, int16_t lead, FilterProc &p);

// Ends what attribute bytes began: attributes 2, 4, 10, 11 and the
// character set. Always 0.
int32_t ClearAttributes(FilterProc &p);

// Called with the cursor just past a '<' while no character set is active.
// When a command stands there, reports it, leaves the cursor past its '>'
// and returns true; otherwise changes nothing and returns false.
bool scanCommand(FilterProc &p, BodyCursor &cursor);

// Looks up the name (the first nameLength bytes of commandBuf) in the
// keyword list and carries out a subdocument keyword's action. 0 when a
// keyword matched, 1 when none did.
int32_t CompareCommands(uint16_t nameLength, FilterProc &p);

// Opens a subdocument of `kind` with the variant already in subdocVariant:
// SignalBreak 6, then BeginSubdocument unless the host answered 1.
void openSubdocument(FilterProc &p, uint16_t kind);

// Closes whatever is open (also nothing): SignalBreak 7, whose answer is
// returned.
int32_t closeSubdocument(FilterProc &p);

// A ruler record (body in recordBuf): keep its text and apply it.
void rulerRecord(FilterProc &p);

// Applies rulerText. Always 0.
int32_t ProcessRuler(FilterProc &p);

}  // namespace vsd_m11
