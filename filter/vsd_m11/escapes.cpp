// Escape sequences: the attribute byte, follow codes, and the end of
// attributes and character sets.
#include "decoder.h"
#include "m11_init.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {
namespace {

namespace fmt = m11_format;

// Attribute bits of an attribute byte, in the order they are reported.
struct AttributeBit {
  uint8_t bit;
  AttributeSlot slot;
  int32_t code;
};
constexpr AttributeBit kAttributeBits[] = {
    {fmt::kBoldBit, kBoldSlot, VW_ATTR_BOLD},
    {fmt::kUnderlineBit, kUnderlineSlot, VW_ATTR_UNDERLINE},
    {fmt::kStrikeThroughBit, kStrikeThroughSlot, VW_ATTR_STRIKE_THROUGH},
    {fmt::kGraphicsFontBit, kGraphicsFontSlot, VW_ATTR_GRAPHICS_FONT},
};

void centreLine(FilterProc &p) {
  DecoderState &d = p.decoder;
  if (d.alignment == VW_ALIGN_CENTRE) return;
  vs_m11::setAlignment(p, VW_ALIGN_CENTRE);
  d.savedAlignment = d.alignment;
  d.alignment = VW_ALIGN_CENTRE;
}

void openFootnote(FilterProc &p) {
  p.decoder.subdocVariant = VW_NUMBER_NONE;
  openSubdocument(p, VW_SUBDOC_FOOTNOTE);
}

void toggleItalic(FilterProc &p) {
  uint16_t &flag = p.decoder.attrOn[kItalicSlot];
  flag = flag == 0 ? 1 : 0;
  vs_m11::setAttribute(p, VW_ATTR_ITALIC, flag);
}

// The byte after an attribute byte with the follow-code bit set.
StopRequest followCode(FilterProc &p, uint8_t code) {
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

void selectCharacterSet(FilterProc &p, uint8_t a) {
  switch (a) {
    case fmt::kSelectSymbol: useCharSet(p, kSymbolCharSet); break;
    case fmt::kSelectLineDrawing: useCharSet(p, kLineDrawingCharSet); break;
    case fmt::kSelectMultinational: useCharSet(p, kMultinationalCharSet); break;
    default: break;
  }
}

}  // namespace


StopRequest decodeAttributeByte(FilterProc &p, BodyCursor &cursor, uint8_t a, uint8_t lead) {
  if (a == fmt::kParameterByte || a == fmt::kParameterByte2) {
    // A parameter byte, reported nowhere. Outside lead byte 129, a space
    // there runs on: the spaces after it and the first non-space byte are
    // consumed too.
    uint8_t last = cursor.take();
    if (lead == fmt::kLeadOneCharacter) return StopRequest::None;
    while (last == ' ') last = cursor.take();
    return StopRequest::None;
  }
  if (a == fmt::kLiteralByte) {
    vs_m11::emitCharClass(p, cursor.take(), VW_CLASS_LITERAL);
    return StopRequest::None;
  }
  if ((a & fmt::kAnyAttributeBit) != 0) {
    for (const AttributeBit &attr : kAttributeBits) {
      if ((a & attr.bit) == 0 || p.decoder.attrOn[attr.slot] != 0) continue;
      p.decoder.attrOn[attr.slot] = 1;
      vs_m11::setAttribute(p, attr.code, 1);
    }
  }
  if ((a & fmt::kFollowCodeBit) != 0) return followCode(p, cursor.take());
  selectCharacterSet(p, a);
  return StopRequest::None;
}

void clearAttributes(FilterProc &p) {
  uint16_t *const on = p.decoder.attrOn;
  // Usually nothing is on: one test instead of four.
  if ((on[kBoldSlot] | on[kUnderlineSlot] | on[kStrikeThroughSlot] | on[kGraphicsFontSlot]) != 0) {
    for (const AttributeBit &attr : kAttributeBits) {
      if (on[attr.slot] == 0) continue;
      on[attr.slot] = 0;
      vs_m11::setAttribute(p, attr.code, 0);
    }
  }
  useCharSet(p, kNoCharSet);
}

}  // namespace vsd_m11
