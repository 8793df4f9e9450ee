// Which headers and footers the pages show, from where. The first
// definition of a header or footer holds from the first page on; one that
// defines it again begins a new page, with the next body paragraph after
// it, that shows the new one. Each page style has number 1 and number 2 of
// each: with both, 1 is for odd pages and 2 for even ones, and one alone
// is for every page.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "odt_model.h"

namespace m11view {

struct PageSpan {
  size_t firstParagraph = 0;  // index into the body
  // [0] number 1 (or no number), [1] number 2; null for none.
  std::array<const OdtSubdocument *, 2> headers{};
  std::array<const OdtSubdocument *, 2> footers{};
};

// At least one span; they begin at increasing body paragraphs, the first
// at 0. A span may begin at body.size(): it has no body paragraph of its
// own (a document without any, or a header defined again after the last
// paragraph that needs a page of its own).
std::vector<PageSpan> planPageSpans(const OdtDocument &document);

}  // namespace m11view
