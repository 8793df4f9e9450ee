// Escape sequences: the rare follow codes, and the end of attributes.
#include "escapes.h"

namespace vsd_m11 {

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

void endAttributesOn(FilterProc &p) {
  uint16_t *const on = p.decoder.attrOn;
  // Unrolled as in turnOnAttributes (callgrind: 5% fewer instructions on
  // escapes, 2% on office).
#pragma GCC unroll 4
  for (const AttributeBit &attr : kAttributeBits) {
    if (on[attr.slot] == 0) continue;
    on[attr.slot] = 0;
    vs_m11::setAttribute(p, attr.code, 0);
  }
}

}  // namespace vsd_m11
