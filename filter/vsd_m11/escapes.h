// The escape step: the attribute byte of a sequence and the bytes it calls
// for. Inline, so that the text loop that runs it keeps its cursor in
// registers; what is rare (italic, centring, footnotes, turning attributes
// off) stays out of line in escapes.cpp.
#pragma once

#include "decoder.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {

// Attribute bits of an attribute byte, in the order they are reported.
struct AttributeBit {
  uint8_t bit;
  AttributeSlot slot;
  int32_t code;
};
inline constexpr AttributeBit kAttributeBits[] = {
    {m11_format::kBoldBit, kBoldSlot, VW_ATTR_BOLD},
    {m11_format::kUnderlineBit, kUnderlineSlot, VW_ATTR_UNDERLINE},
    {m11_format::kStrikeThroughBit, kStrikeThroughSlot, VW_ATTR_STRIKE_THROUGH},
    {m11_format::kGraphicsFontBit, kGraphicsFontSlot, VW_ATTR_GRAPHICS_FONT},
};

// Follow codes that do more than report one call.
void centreLine(FilterProc &p);
void openFootnote(FilterProc &p);
void toggleItalic(FilterProc &p);

// Reports the end of every attribute that is on but italic.
void endAttributesOn(FilterProc &p);

// The byte after an attribute byte with the follow-code bit set.
inline StopRequest followCode(FilterProc &p, uint8_t code) {
  namespace fmt = m11_format;
  switch (code) {
    case fmt::kFollowTwoSpaces: vs_m11::emitChar(p, ' '); vs_m11::emitChar(p, ' '); break;
    case fmt::kFollowOneSpace: vs_m11::emitChar(p, ' '); break;
    case fmt::kFollowStopSpace: return StopRequest::Stop;
    case fmt::kFollowItalic: toggleItalic(p); break;
    case fmt::kFollowHash: vs_m11::emitChar(p, '#'); break;
    case fmt::kFollowPageNumber: vs_m11::emitSpecial(p, VW_SPECIAL_PAGE_NUMBER); break;
    case fmt::kFollowSoftHyphen: vs_m11::emitSpecial(p, VW_SPECIAL_SOFT_HYPHEN); break;
    case fmt::kFollowStop: return StopRequest::Stop;
    case fmt::kFollowPageBreak: vs_m11::emitSpecial(p, VW_SPECIAL_PAGE_BREAK); break;
    case fmt::kFollowCentre: centreLine(p); break;
    case fmt::kFollowDate: vs_m11::emitSpecial(p, VW_SPECIAL_DATE); break;
    case fmt::kFollowFootnoteEnd: closeSubdocument(p); break;
    case fmt::kFollowFootnoteBegin: openFootnote(p); break;
    case fmt::kFollowPageBreak2: vs_m11::emitSpecial(p, VW_SPECIAL_PAGE_BREAK); break;
    case fmt::kFollowTab: vs_m11::emitSpecial(p, VW_SPECIAL_TAB); break;
    case fmt::kFollowNonBreakingSpace: vs_m11::emitSpecial(p, VW_SPECIAL_NON_BREAKING_SPACE); break;
    default: vs_m11::emitCharClass(p, code, VW_CLASS_COMMAND); break;
  }
  return StopRequest::None;
}

inline void selectCharacterSet(FilterProc &p, uint8_t a) {
  namespace fmt = m11_format;
  switch (a) {
    case fmt::kSelectSymbol: useCharSet(p, kSymbolCharSet); break;
    case fmt::kSelectLineDrawing: useCharSet(p, kLineDrawingCharSet); break;
    case fmt::kSelectMultinational: useCharSet(p, kMultinationalCharSet); break;
    default: break;
  }
}

// Turns on the attributes of the bits of `a` that are not on yet. Unrolled,
// each bit is a test of a constant (callgrind: 4% fewer instructions on
// escapes, 1% on office).
inline void turnOnAttributes(FilterProc &p, uint8_t a) {
#pragma GCC unroll 4
  for (const AttributeBit &attr : kAttributeBits) {
    if ((a & attr.bit) == 0 || p.decoder.attrOn[attr.slot] != 0) continue;
    p.decoder.attrOn[attr.slot] = 1;
    vs_m11::setAttribute(p, attr.code, 1);
  }
}

// A parameter byte, reported nowhere. After every lead byte but 129 a space
// there runs on: the spaces after it and the first non-space byte are
// consumed too.
enum class ParameterSpaces : bool { kStopAtOne, kRunOn };

inline void skipParameter(BodyCursor &cursor, ParameterSpaces spaces) {
  uint8_t last = cursor.take();
  if (spaces == ParameterSpaces::kStopAtOne) return;
  while (last == ' ') last = cursor.take();
}

// Escape sequences: the attribute byte `a` of a sequence, and the bytes it
// calls for.
inline StopRequest decodeAttributeByte(FilterProc &p, BodyCursor &cursor, uint8_t a,
                                       ParameterSpaces spaces) {
  namespace fmt = m11_format;
  if (a == fmt::kParameterByte || a == fmt::kParameterByte2) {
    skipParameter(cursor, spaces);
    return StopRequest::None;
  }
  if (a == fmt::kLiteralByte) {
    vs_m11::emitCharClass(p, cursor.take(), VW_CLASS_LITERAL);
    return StopRequest::None;
  }
  if ((a & fmt::kAnyAttributeBit) != 0) turnOnAttributes(p, a);
  if ((a & fmt::kFollowCodeBit) != 0) return followCode(p, cursor.take());
  selectCharacterSet(p, a);
  return StopRequest::None;
}

// Ends what attribute bytes began: every attribute but italic, and the
// character set.
inline void clearAttributes(FilterProc &p) {
  const uint16_t *const on = p.decoder.attrOn;
  // Usually nothing is on: one test instead of four.
  if ((on[kBoldSlot] | on[kUnderlineSlot] | on[kStrikeThroughSlot] | on[kGraphicsFontSlot]) != 0) {
    endAttributesOn(p);
  }
  useCharSet(p, kNoCharSet);
}

}  // namespace vsd_m11
