// Where a document's layout lies on an ODT page: the page style's margins
// from the first body paragraph, and each paragraph's margins, indents and
// tab stops relative to them, in the lengths that ODF takes.
#pragma once

#include <librevenge/librevenge.h>

#include <cstdint>

#include "paper.h"
#include "paragraph_format.h"

namespace m11view {

struct PageLayout {
  Paper paper = kLetter;
  int32_t left = kTwipsPerInch;  // the page's text area, twips from the
  int32_t right = kPaperWidth - kTwipsPerInch;  // paper's left edge
  int64_t shift = 0;  // added to the document's positions to place them
};

// The page on `paper` for a document whose first body paragraph has
// `first`, with the header's margin base `marginBase`.
PageLayout pageLayoutFor(const Paper &paper, int32_t marginBase, const ParagraphFormat &first);

// The properties of openPageSpan: paper size and margins.
librevenge::RVNGPropertyList pageProperties(const PageLayout &page);

// The properties of openParagraph: alignment, margins, first-line indent,
// line spacing, tab stops, and a page break before it when asked.
librevenge::RVNGPropertyList paragraphProperties(const ParagraphFormat &format,
                                                 const PageLayout &page, bool pageBreakBefore);

}  // namespace m11view
