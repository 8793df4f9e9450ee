// Opening and closing subdocuments: the footnotes of follow codes, the
// commands of headers, footers and comments, and the end of the document
// all go through here.
#include "decoder.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {

// Replaces whatever is open, without a break 7 for it. A host answering 1
// to break 6 gets the subdocument announced at the start of its next read
// instead; the pair lies in the save area, so it survives until then.
void openSubdocument(FilterProc &p, uint16_t kind) {
  DecoderState &d = p.decoder;
  d.subdocKind = kind;
  if (vs_m11::signalBreak(p, VW_BREAK_SUBDOC_OPEN) == 1) return;
  vs_m11::beginSubdocument(p, d.subdocKind, d.subdocVariant);
}

int32_t closeSubdocument(FilterProc &p) {
  p.decoder.subdocVariant = VW_NUMBER_NONE;
  p.decoder.subdocKind = 0;
  return vs_m11::signalBreak(p, VW_BREAK_SUBDOC_CLOSE);
}

}  // namespace vsd_m11
