// The text byte loop and character-set translation.
#include "decoder.h"
#include "escapes.h"
#include "m11_init.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {
namespace {

namespace fmt = m11_format;

// What the text byte loop does with a byte of a body. The text runs go on
// over ordinary text and stop at any other byte, which the loop then acts
// on by its class. A table, so that the byte a run stops at is dispatched
// with one load and one jump rather than through a switch on the byte
// itself (doc/performance.md has what it saves).
enum class ByteClass : uint8_t {
  kOrdinaryText,  // text and not '<': goes straight out as itself
  kDropped,       // a control byte without a meaning
  kNul,           // dropped too, but the NUL after the body ends the loop
  kCommandOpen,   // '<': may begin an embedded command
  kTwoSpaces,
  kOneSpace,
  kEndAttributes,
  kLeadAttributes,
  kLeadAttributesSkip,
  kLeadOneCharacter,
  kLeadMultinational,
};

constexpr ByteClass classOf(uint8_t b) {
  if (fmt::isTextByte(b)) return b == fmt::kCommandOpen ? ByteClass::kCommandOpen
                                                         : ByteClass::kOrdinaryText;
  switch (b) {
    case 0: return ByteClass::kNul;
    case fmt::kTwoSpaces: return ByteClass::kTwoSpaces;
    case fmt::kOneSpace: return ByteClass::kOneSpace;
    case fmt::kEndAttributes:
    case fmt::kEndAttributes2: return ByteClass::kEndAttributes;
    case fmt::kLeadAttributes: return ByteClass::kLeadAttributes;
    case fmt::kLeadAttributesSkip: return ByteClass::kLeadAttributesSkip;
    case fmt::kLeadOneCharacter: return ByteClass::kLeadOneCharacter;
    case fmt::kLeadMultinational: return ByteClass::kLeadMultinational;
    default: return ByteClass::kDropped;
  }
}

struct ByteClassTable {
  ByteClass of[256] = {};
  constexpr ByteClassTable() {
    for (unsigned b = 0; b < 256; ++b) of[b] = classOf(static_cast<uint8_t>(b));
  }
};
constexpr ByteClassTable kByteClasses;

// Whether a text run goes on over b: a table of its own, so that the run
// tests each byte with one compare of memory. (Testing its class in the
// table above instead, the compiler holds the class of each byte in a
// register for the dispatch after the run, which costs more.)
struct OrdinaryTextTable {
  bool ordinary[256] = {};
  constexpr OrdinaryTextTable() {
    for (unsigned b = 0; b < 256; ++b) {
      ordinary[b] = classOf(static_cast<uint8_t>(b)) == ByteClass::kOrdinaryText;
    }
  }
};
constexpr OrdinaryTextTable kOrdinaryText;
constexpr bool isOrdinaryText(uint8_t b) { return kOrdinaryText.ordinary[b]; }

// Code c of a character set through its table; a set without a character
// there shows a space.
inline uint8_t translated(const uint8_t *table, uint8_t c) {
  const uint8_t out = table[c - fmt::kFirstSetCode];
  return out != 0 ? out : ' ';
}

inline void emitTranslated(const FilterProc &p, const uint8_t *table, uint8_t c) {
  vs_m11::emitChar(p, translated(table, c));
}

inline void emitSpaces(const FilterProc &p, int n) {
  for (int i = 0; i < n; ++i) vs_m11::emitChar(p, ' ');
}

// Most of a body is ordinary text with no character set active: each byte
// goes straight out. The run walks the remaining bytes with a pointer held
// in a register, and the NUL after the body ends it: no byte there is text,
// so one test per byte finds both the end of the run and of the body. It
// takes the byte it stops at and returns it for the loop to act on: held
// in a register from the test, that byte costs no load of its own, and the
// loop needs no test for the end of the body after each run. Both runs
// hold EmitChar for their length rather than reading and testing its slot
// for each character.
inline uint8_t emitTextRun(const FilterProc &p, BodyCursor &cursor) {
  vs_m11::RunEmitChar emit(p);
  const uint8_t *next = cursor.at;
  uint8_t b;
  while (isOrdinaryText(b = *next++)) emit(b);
  cursor.advanceTo(next);
  return b;
}

// A run of text bytes while a character set is active: each is translated,
// '<' included (no command starts inside a set). It ends at the NUL too,
// and takes and returns the byte it stops at, as the run above.
inline uint8_t emitSetRun(const FilterProc &p, BodyCursor &cursor) {
  vs_m11::RunEmitChar emit(p);
  const uint8_t *const table = p.decoder.charTable;
  const uint8_t *next = cursor.at;
  uint8_t b;
  while (fmt::isTextByte(b = *next++)) emit(translated(table, b));
  cursor.advanceTo(next);
  return b;
}

// A one-character escape's set character, when a set is active: after lead
// byte 129 from the set chosen, after 137 always from the multinational set.
inline void emitSetCharacter(FilterProc &p, BodyCursor &cursor, const uint8_t *table) {
  const uint8_t c = cursor.take();
  if (fmt::isSetCode(c)) emitTranslated(p, table, c);
}

// Lead byte 133: the attribute byte and what it calls for; what it turns on
// stays on. (141 is the same after a skip byte.)
inline StopRequest attributesEscape(FilterProc &p, BodyCursor &cursor) {
  return decodeAttributeByte(p, cursor, cursor.take(), ParameterSpaces::kRunOn);
}

// Lead byte 129: the attribute byte and what it calls for, then, with a set
// active, one character of that set; then everything ends.
inline StopRequest oneCharacterEscape(FilterProc &p, BodyCursor &cursor) {
  const StopRequest request =
      decodeAttributeByte(p, cursor, cursor.take(), ParameterSpaces::kStopAtOne);
  if (p.decoder.charSet != kNoCharSet) emitSetCharacter(p, cursor, p.decoder.charTable);
  clearAttributes(p);
  return request;
}

// Lead byte 137: a skip byte, never looked at, the attribute byte and what
// it calls for, then, with a set active and an attribute byte from 128 on,
// one multinational character whatever the set; then everything ends.
inline StopRequest multinationalEscape(FilterProc &p, BodyCursor &cursor) {
  cursor.take();
  const uint8_t a = cursor.take();
  const StopRequest request = decodeAttributeByte(p, cursor, a, ParameterSpaces::kRunOn);
  if (p.decoder.charSet != kNoCharSet && a >= fmt::kSelectMultinational) {
    emitSetCharacter(p, cursor, M11Init.multinationalSet);
  }
  clearAttributes(p);
  return request;
}

}  // namespace

// The text byte loop.
//
// The cursor walks recordBuf from its first byte to the NUL after the body
// of length L. Each pass first hands a run of text bytes (32-125) to the
// host as characters, translated while a character set is active; outside
// a set a '<' ends the run and may begin an embedded command. The run takes
// the byte it stopped at, and the pass acts on its class: 3 and 4 are
// spaces, 131 and 139 end the attributes, and the lead bytes 129, 133, 137
// and 141 start escape sequences whose further bytes (skip byte, attribute
// byte, the bytes the attribute byte calls for, set character) are taken
// through the same cursor, so every byte is decoded once, either by itself
// or as part of the sequence before it. Every other byte is dropped; the
// NUL after the body ends the loop. A sequence may run past L: the cursor
// then yields zeros and stays at the NUL, where the next run stops at once.
// A stop request does not end the loop; the record loop asks the host once
// the body is done.
//
// Kept out of the record loop: inlined there, the loop's own values take
// registers that the runs need, and every character then reloads the
// routine check from the stack. For the same reason the steps that take
// bytes through the cursor are all inline: once its address went to a
// call, the cursor would live in memory.
[[gnu::noinline]] StopRequest decodeTextRecord(FilterProc &p, uint16_t length) {
  BodyCursor cursor{p.decoder.recordBuf, p.decoder.recordBuf + length};
  bool stop = false;
  for (;;) {
    // The runs stop only at a '<' outside a character set, or at a byte
    // that is not text: the NUL after the body at the latest.
    const uint8_t b =
        p.decoder.charSet == kNoCharSet ? emitTextRun(p, cursor) : emitSetRun(p, cursor);
    switch (kByteClasses.of[b]) {
      case ByteClass::kCommandOpen:
        if (const std::size_t n = scanCommand(p, cursor.remaining()); n != 0) {
          cursor.skip(n);
        } else {
          vs_m11::emitChar(p, fmt::kCommandOpen);
        }
        break;
      case ByteClass::kTwoSpaces: emitSpaces(p, 2); break;
      case ByteClass::kOneSpace: emitSpaces(p, 1); break;
      case ByteClass::kEndAttributes: clearAttributes(p); break;
      case ByteClass::kLeadAttributesSkip:
        cursor.take();  // the skip byte, never looked at
        [[fallthrough]];
      case ByteClass::kLeadAttributes:
        stop |= attributesEscape(p, cursor) == StopRequest::Stop;
        break;
      case ByteClass::kLeadOneCharacter:
        stop |= oneCharacterEscape(p, cursor) == StopRequest::Stop;
        break;
      case ByteClass::kLeadMultinational:
        stop |= multinationalEscape(p, cursor) == StopRequest::Stop;
        break;
      case ByteClass::kNul:
        // Only the NUL after the body ends it: one in the body is dropped.
        if (cursor.pastEnd()) return stop ? StopRequest::Stop : StopRequest::None;
        break;
      case ByteClass::kOrdinaryText:  // no run stops there
      case ByteClass::kDropped: break;
    }
  }
}

}  // namespace vsd_m11
