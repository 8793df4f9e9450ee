// Where a document's layout lies on an ODT page: the page style's size,
// margins, note area and line pitch as the page views set them, and each
// paragraph's margins, indents, line height and tab stops, in the lengths
// that ODF takes.
#pragma once

#include <librevenge/librevenge.h>

#include <cstdint>
#include <vector>

#include "paper.h"
#include "paragraph_format.h"

namespace m11view {

struct PageLayout {
  Paper paper = kLetter;
  // The page's text area, twips from the paper's left edge: from the
  // leftmost to the rightmost margin of the document.
  int32_t left = kTwipsPerInch;
  int32_t right = kPaperWidth - kTwipsPerInch;
  int64_t shift = 0;  // added to the document's positions to place them
  // Characters to the inch: the document's columns are its own, set at the
  // pitch that puts its widest text area on the paper.
  int pitch = 10;
};

// The page on `paper` for a document whose first body paragraph has
// `first`, with the header's margin base `marginBase`; `formats` are every
// layout the document uses, whose widest text area chooses the pitch.
PageLayout pageLayoutFor(const Paper &paper, int32_t marginBase, const ParagraphFormat &first,
                         const std::vector<ParagraphFormat> &formats);

// The font size in points that gives the page's pitch.
double fontPoints(const PageLayout &page);

// The properties of openPageSpan: paper size, margins and the note area.
librevenge::RVNGPropertyList pageProperties(const PageLayout &page);

// The properties of openParagraph: alignment, margins, first-line indent,
// line height, tab stops, and a page break before it when asked.
librevenge::RVNGPropertyList paragraphProperties(const ParagraphFormat &format,
                                                 const PageLayout &page, bool pageBreakBefore);

}  // namespace m11view
