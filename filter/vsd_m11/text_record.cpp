// The text byte loop and character-set translation.
#include "decoder.h"
#include "escapes.h"
#include "m11_init.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {
namespace {

namespace fmt = m11_format;

// Text and not '<': a byte that goes straight out as itself. A table, so
// that the text run tests each byte with one load.
struct OrdinaryTextTable {
  bool ordinary[256] = {};
  constexpr OrdinaryTextTable() {
    for (unsigned b = 0; b < 256; ++b) {
      ordinary[b] = fmt::isTextByte(static_cast<uint8_t>(b)) && b != fmt::kCommandOpen;
    }
  }
};
constexpr OrdinaryTextTable kOrdinaryText;
constexpr bool isOrdinaryText(uint8_t b) { return kOrdinaryText.ordinary[b]; }

// Reports code c of a character set through its table; a set without a
// character there shows a space.
inline void emitTranslated(const FilterProc &p, const uint8_t *table, uint8_t c) {
  const uint8_t out = table[c - fmt::kFirstSetCode];
  vs_m11::emitChar(p, out != 0 ? out : ' ');
}

inline void emitSpaces(const FilterProc &p, int n) {
  for (int i = 0; i < n; ++i) vs_m11::emitChar(p, ' ');
}

// Most of a body is ordinary text with no character set active: each byte
// goes straight out. The run walks the remaining bytes with a pointer held
// in a register, and the NUL after the body ends it: no byte there is text,
// so one test per byte finds both the end of the run and of the body
// (callgrind: 12% fewer instructions on prose, 8% on escapes, 6% on
// commands, 11% on office).
inline void emitTextRun(const FilterProc &p, BodyCursor &cursor) {
  const uint8_t *next = cursor.here();
  while (isOrdinaryText(*next)) vs_m11::emitChar(p, *next++);
  cursor.advanceTo(next);
}

// A run of text bytes while a character set is active: each is translated,
// '<' included (no command starts inside a set). It ends at the NUL too.
inline void emitSetRun(const FilterProc &p, BodyCursor &cursor) {
  const uint8_t *const table = p.decoder.charTable;
  const uint8_t *next = cursor.here();
  while (fmt::isTextByte(*next)) emitTranslated(p, table, *next++);
  cursor.advanceTo(next);
}

// A one-character escape's set character, when a set is active: after lead
// byte 129 from the set chosen, after 137 always from the multinational set.
inline void emitSetCharacter(FilterProc &p, BodyCursor &cursor, const uint8_t *table) {
  const uint8_t c = cursor.take();
  if (fmt::isSetCode(c)) emitTranslated(p, table, c);
}

// An escape sequence from the byte after its lead byte on: the skip byte
// of 137 and 141, the attribute byte and what it calls for, and the set
// character of 129 and 137, after which everything ends.
inline StopRequest escapeSequence(FilterProc &p, BodyCursor &cursor, uint8_t lead) {
  if (lead == fmt::kLeadMultinational || lead == fmt::kLeadAttributesSkip) {
    cursor.take();  // skip byte, never looked at
  }
  const uint8_t a = cursor.take();
  const StopRequest request = decodeAttributeByte(p, cursor, a, lead);
  if (lead == fmt::kLeadOneCharacter) {
    if (p.decoder.charSet != kNoCharSet) emitSetCharacter(p, cursor, p.decoder.charTable);
    clearAttributes(p);
  } else if (lead == fmt::kLeadMultinational) {
    // Whatever set is active, this character is multinational.
    if (p.decoder.charSet != kNoCharSet && a >= fmt::kSelectMultinational) {
      emitSetCharacter(p, cursor, M11Init.multinationalSet);
    }
    clearAttributes(p);
  }
  return request;
}

}  // namespace

// The text byte loop.
//
// The cursor walks recordBuf from index 0 while its index is below the
// body length L. Each pass first hands a run of text bytes (32-125) to the
// host as characters, translated while a character set is active; outside
// a set a '<' ends the run and may begin an embedded command. Then it takes
// one byte and acts on its class: 3 and 4 are spaces, 131 and 139 end the
// attributes, and the lead bytes 129, 133, 137 and 141 start escape
// sequences whose further bytes (skip byte, attribute byte, the bytes the
// attribute byte calls for, set character) are taken through the same
// cursor, so every byte is decoded once, either by itself or as part of the
// sequence before it. Every other byte is dropped. A sequence may run past
// L: the cursor then yields zeros and the loop ends after it. A stop
// request does not end the loop; the record loop asks the host once the
// body is done.
//
// Kept out of the record loop: inlined there, the loop's own values take
// registers that the runs need, and every character then reloads the
// routine check from the stack. For the same reason the steps that take
// bytes through the cursor are all inline: once its address went to a
// call, the cursor would live in memory.
[[gnu::noinline]] StopRequest decodeTextRecord(FilterProc &p, uint16_t length) {
  BodyCursor cursor{p.decoder.recordBuf, length, 0};
  bool stop = false;
  while (cursor.more()) {
    if (p.decoder.charSet == kNoCharSet) {
      emitTextRun(p, cursor);
    } else {
      emitSetRun(p, cursor);
    }
    if (!cursor.more()) break;
    // The runs stop only at a '<' outside a character set, or at a byte
    // that is not text.
    const uint8_t b = cursor.take();
    switch (b) {
      case fmt::kCommandOpen:
        if (const std::size_t n = scanCommand(p, cursor.remaining()); n != 0) {
          cursor.skip(n);
        } else {
          vs_m11::emitChar(p, b);
        }
        break;
      case fmt::kTwoSpaces: emitSpaces(p, 2); break;
      case fmt::kOneSpace: emitSpaces(p, 1); break;
      case fmt::kEndAttributes:
      case fmt::kEndAttributes2: clearAttributes(p); break;
      case fmt::kLeadOneCharacter:
      case fmt::kLeadAttributes:
      case fmt::kLeadMultinational:
      case fmt::kLeadAttributesSkip:
        stop |= escapeSequence(p, cursor, b) == StopRequest::Stop;
        break;
      default: break;  // a control byte without a meaning
    }
  }
  return stop ? StopRequest::Stop : StopRequest::None;
}

}  // namespace vsd_m11
