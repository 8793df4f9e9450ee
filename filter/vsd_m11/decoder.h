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

// The body of the current record in recordBuf, read through one pointer.
//
// Every step of text decoding takes its bytes through the cursor. The body
// lies before `end`, where its terminating NUL stands. take() reads one
// byte; at `end` it yields the NUL's 0 and stays there, so a sequence that
// runs off the end of the body sees zeros whatever earlier records left in
// the buffer, and no step can read outside it. A text run walks `at`
// itself over its bytes and takes the byte it stops at too: the NUL at the
// latest, which leaves the cursor just past `end` (still inside recordBuf,
// since the body is shorter than it), and the body is done.
struct BodyCursor {
  const uint8_t *at;
  const uint8_t *end;

  uint8_t take() {
    const uint8_t b = *at;
    if (at < end) ++at;
    return b;
  }
  bool pastEnd() const { return at > end; }
  // The body's bytes from the cursor on, while it is inside the body.
  Bytes remaining() const { return Bytes(at, end); }
  // Moves the cursor on to `next`, where a run stopped.
  void advanceTo(const uint8_t *next) { at = next; }
  // Moves the cursor on by n bytes of remaining().
  void skip(std::size_t n) { at += n; }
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
