// The decoder's internal steps, shared by the files of vsd_m11. Every step
// takes the stream's FilterProc first: its decoder state, and the host's
// routines that the output goes to.
#pragma once

#include <cstdint>
#include <span>

#include "m11_init.h"
#include "vs_m11/filter_proc.h"

namespace vsd_m11 {

using Bytes = std::span<const uint8_t>;

// What decoding a piece of a text record asks of the record loop.
enum class StopRequest : uint8_t { None, Stop };

// The body of the current record in recordBuf, read through one index.
//
// Every step of text decoding takes its bytes through the cursor: take()
// for one byte, or remaining() and advanceTo() for a run. Indexes 0 to
// length-1 hold the body, index `length` its terminating NUL; take() reads
// anything past the body as 0, so a sequence that runs off the end of the
// body sees zeros whatever earlier records left in the buffer, and no step
// can reach outside it. remaining() is the one bound of every run.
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
  // The body's bytes from the index on; empty once the body is done.
  Bytes remaining() const {
    return index < length ? Bytes(body + index, length - index) : Bytes();
  }
  // Where the index stands in the body: at the NUL after it once the body
  // is done, which the text runs stop at.
  const uint8_t *here() const { return body + index; }
  // Moves the index on to `next`: a place in remaining(), or its end.
  void advanceTo(const uint8_t *next) { index = static_cast<uint16_t>(next - body); }
  // Moves the index on by n bytes of remaining().
  void skip(std::size_t n) { index = static_cast<uint16_t>(index + n); }
};

// The document header: the margin base, and the stream left at the first
// record.
void readDocumentHeader(FilterProc &p, CharFile *f);

// Text byte loop over recordBuf[0, length), whose NUL at recordBuf[length]
// ends every run of text. Stop when an escape sequence asked to stop.
StopRequest decodeTextRecord(FilterProc &p, uint16_t length);

// The one place where the character set changes: charSet, and with a set
// its table. Without one the table is left as it was: it is read only while
// a set is active.
inline void useCharSet(FilterProc &p, CharSet set) {
  static constexpr const uint8_t *kTables[] = {nullptr, M11Init.symbolSet, M11Init.lineDrawingSet,
                                               M11Init.multinationalSet};
  p.decoder.charSet = set;
  if (set != kNoCharSet) p.decoder.charTable = kTables[set];
}

// Called with the rest of the body after a '<' while no character set is
// active. When a command stands there, reports it and returns the number of
// its bytes in `rest`, up to and including its '>'; otherwise changes
// nothing and returns 0.
std::size_t scanCommand(FilterProc &p, Bytes rest);

// Opens a subdocument of `kind` with the variant already in subdocVariant:
// SignalBreak 6, then BeginSubdocument unless the host answered 1.
void openSubdocument(FilterProc &p, uint16_t kind);

// Closes whatever is open (also nothing): SignalBreak 7, whose answer is
// returned.
int32_t closeSubdocument(FilterProc &p);

// A ruler record (body in recordBuf): keep its text and apply it.
void rulerRecord(FilterProc &p);

// Applies rulerText.
void applyRuler(FilterProc &p);

// SetMargins with the margin base added to the margins in force.
void announceMargins(const FilterProc &p);

}  // namespace vsd_m11
