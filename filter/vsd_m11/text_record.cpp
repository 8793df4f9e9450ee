// The text byte loop and character-set translation.
#include "decoder.h"
#include "m11_init.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {
namespace {

enum : uint8_t {
  kTwoSpaces = 3,
  kOneSpace = 4,
  kLeadAttrCleared = 129,   // attribute byte, set character, then cleared
  kEndAttributes = 131,
  kLeadAttrKept = 133,      // attribute byte; what it turns on stays on
  kLeadMultinational = 137, // skip byte, attribute byte, multinational set character
  kEndAttributes2 = 139,
  kLeadAttrKept2 = 141,     // skip byte, attribute byte
  kCommandOpen = '<',
};

constexpr bool isPrintable(uint8_t b) { return b >= 32 && b <= 125; }
// Printable and not '<': a byte that goes straight out as itself. A table,
// so that the text run tests each byte with one load.
struct OrdinaryTextTable {
  bool ordinary[256] = {};
  constexpr OrdinaryTextTable() {
    for (unsigned b = 0; b < 256; ++b) {
      ordinary[b] = isPrintable(static_cast<uint8_t>(b)) && b != kCommandOpen;
    }
  }
};
constexpr OrdinaryTextTable kOrdinaryText;
constexpr bool isOrdinaryText(uint8_t b) { return kOrdinaryText.ordinary[b]; }
constexpr bool isSetCharacter(uint8_t c) { return c >= 30 && c <= 127; }

// Reports code c of a character set through its table; a set without a
// character there shows a space.
inline void emitTranslated(const FilterProc &p, const uint8_t *table, uint8_t c) {
  const uint8_t out = table[c - kCharTableFirst];
  vs_m11::emitChar(p, out != 0 ? out : ' ');
}

inline void emitSpaces(const FilterProc &p, int n) {
  for (int i = 0; i < n; ++i) vs_m11::emitChar(p, ' ');
}

// Most of a body is ordinary text with no character set active: each byte
// goes straight out. The index lives in a register here; the cursor, whose
// address escapes to the escape and command steps, is written back once.
inline void emitTextRun(const FilterProc &p, BodyCursor &cursor) {
  const uint8_t *const body = cursor.body;
  const uint16_t length = cursor.length;
  uint16_t i = cursor.index;
  while (i < length && isOrdinaryText(body[i])) vs_m11::emitChar(p, body[i++]);
  cursor.index = i;
}

// A run of printable bytes while a character set is active: each is
// translated, '<' included (no command starts inside a set).
inline void emitSetRun(const FilterProc &p, BodyCursor &cursor) {
  const uint8_t *const body = cursor.body;
  const uint8_t *const table = p.charTable;
  const uint16_t length = cursor.length;
  uint16_t i = cursor.index;
  while (i < length && isPrintable(body[i])) emitTranslated(p, table, body[i++]);
  cursor.index = i;
}

// The attribute byte of a sequence, handed to switchit with its lead byte.
uint8_t attribute(FilterProc &p, BodyCursor &cursor, uint8_t lead, bool &stopPending) {
  const uint8_t a = cursor.take();
  if (switchit(cursor, a, lead, p) == 1) stopPending = true;
  return a;
}

}  // namespace

// The text byte loop.
//
// The cursor walks recordBuf from index 0 while its index is below the
// body length L. Each pass first hands a run of printable bytes (32-125)
// to the host as characters, translated while a character set is active;
// outside a set a '<' ends the run and may begin an embedded command. Then
// it takes one byte and acts on its class: 3 and 4 are spaces, 131 and 139 end the
// attributes, and the lead bytes 129, 133, 137 and 141 start escape
// sequences whose further bytes (skip byte, attribute byte, the bytes
// switchit consumes, set character) are taken through the same cursor, so
// every byte is decoded once, either by itself or as part of the sequence
// before it. Every other byte is dropped. A sequence may run past L: the
// cursor then yields zeros and the loop ends after it. A stop request does
// not end the loop; the record loop asks the host once the body is done.
void decodeTextRecord(FilterProc &p, uint16_t length, bool &stopPending) {
  BodyCursor cursor{p.recordBuf, length, 0};
  while (cursor.more()) {
    if (p.charSet == 0) {
      emitTextRun(p, cursor);
    } else {
      emitSetRun(p, cursor);
    }
    if (!cursor.more()) break;
    // The runs stop only at a '<' outside a character set, or at a byte
    // that is not printable.
    const uint8_t b = cursor.take();
    switch (b) {
      case kCommandOpen:
        if (!scanCommand(p, cursor)) vs_m11::emitChar(p, b);
        break;
      case kTwoSpaces: emitSpaces(p, 2); break;
      case kOneSpace: emitSpaces(p, 1); break;
      case kEndAttributes:
      case kEndAttributes2: ClearAttributes(p); break;
      case kLeadAttrCleared: {
        attribute(p, cursor, b, stopPending);
        if (p.charSet != 0) {
          const uint8_t c = cursor.take();
          if (isSetCharacter(c)) emitTranslated(p, p.charTable, c);
        }
        ClearAttributes(p);
        break;
      }
      case kLeadAttrKept: attribute(p, cursor, b, stopPending); break;
      case kLeadMultinational: {
        cursor.take();  // skip byte, never looked at
        const uint8_t a = attribute(p, cursor, b, stopPending);
        if (p.charSet != 0 && a >= 128) {
          const uint8_t c = cursor.take();
          if (isSetCharacter(c)) {
            // Whatever set is active, this character is multinational.
            p.charTable = M11Init.multinationalSet;
            emitTranslated(p, p.charTable, c);
          }
        }
        ClearAttributes(p);
        break;
      }
      case kLeadAttrKept2:
        cursor.take();  // skip byte
        attribute(p, cursor, b, stopPending);
        break;
      default: break;  // a control byte without a meaning
    }
  }
}

}  // namespace vsd_m11
