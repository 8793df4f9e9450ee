#include "odt_page_spans.h"

#include "codes.h"

namespace m11view {
namespace {

// Number 1 and a header without a number are one and the same.
size_t numberSlot(const OdtSubdocument &s) { return s.variant == VW_NUMBER_2 ? 1 : 0; }

std::array<const OdtSubdocument *, 2> &partsOf(PageSpan &span, const OdtSubdocument &s) {
  return s.kind == kHeaderKind ? span.headers : span.footers;
}

}  // namespace

std::vector<PageSpan> planPageSpans(const OdtDocument &document) {
  std::vector<PageSpan> spans(1);
  // Whether each header and footer number has been defined before, which
  // decides whether its definition holds from the first page on.
  std::array<bool, 2> headerSeen{}, footerSeen{};
  for (const OdtSubdocument &s : document.subdocuments) {
    if (s.kind != kHeaderKind && s.kind != kFooterKind) continue;
    const size_t slot = numberSlot(s);
    bool &seen = (s.kind == kHeaderKind ? headerSeen : footerSeen)[slot];
    if (!seen) {
      seen = true;
      for (PageSpan &span : spans) partsOf(span, s)[slot] = &s;
      continue;
    }
    // Several definitions before the same paragraph: the last one is the
    // one any page shows. One after the last paragraph starts no page of
    // its own, as the text view's last sheet shows it; but one after a
    // page break at the very end stands on a page that no body text
    // starts, which is kept empty so that its text is not lost.
    const bool startsPage = s.bodyPosition < document.body.size() || s.afterPageBreak;
    if (spans.back().firstParagraph < s.bodyPosition && startsPage) {
      PageSpan next = spans.back();
      next.firstParagraph = s.bodyPosition;
      spans.push_back(next);
    }
    partsOf(spans.back(), s)[slot] = &s;
  }
  return spans;
}

}  // namespace m11view
