#include "odt_page_spans.h"

#include "codes.h"

namespace m11view {
namespace {

// Number 1 and a header without a number are one and the same.
size_t numberSlot(const OdtSubdocument &s) { return s.variant == VW_NUMBER_2 ? 1 : 0; }

std::array<const OdtSubdocument *, 2> &partsOf(PageSpan &span, const OdtSubdocument &s) {
  return s.kind == kHeaderKind ? span.headers : span.footers;
}

const std::array<const OdtSubdocument *, 2> &partsOf(const PageSpan &span, const OdtSubdocument &s) {
  return s.kind == kHeaderKind ? span.headers : span.footers;
}

// Whether `replaced`, which the last span shows, would be on no page if
// that span showed another: no earlier span shows it, and body text
// follows its definition (with none, the next definition is the one
// those pages show in any case).
bool wouldBeLost(const std::vector<PageSpan> &spans, const OdtSubdocument *replaced, size_t slot,
                 const OdtDocument &document) {
  if (replaced == nullptr || replaced->bodyPosition >= document.body.size()) return false;
  if (spans.size() < 2) return true;
  return partsOf(spans[spans.size() - 2], *replaced)[slot] != replaced;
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
    // Several definitions with no body paragraph between them: the last
    // one is the one any page shows. One after the last paragraph starts
    // no page of its own: the pages since the last change show it, as the
    // text view's last sheet does. It has a last, empty page of its own
    // after a page break at the very end, and where those pages are the
    // only ones that show the one it replaces, which body text follows:
    // no text is lost.
    const bool startsPage = s.bodyPosition < document.body.size() || s.afterPageBreak ||
                            wouldBeLost(spans, partsOf(spans.back(), s)[slot], slot, document);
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
