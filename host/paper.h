// The sheet of paper a document is printed on, and where its text stands on
// it. Used by every view that lays out a page: the text page, HTML and ODT.
#pragma once

#include <cstdint>
#include <string_view>

namespace m11view {

struct Paper {
  std::string_view name;
  int32_t width;   // twips
  int32_t height;  // twips
  int columns;     // at 10 characters per inch
  int lines;       // at 6 lines per inch
};

inline constexpr Paper kLetter{"letter", 12240, 15840, 85, 66};  // 8.5 x 11 in
inline constexpr Paper kA4{"a4", 11906, 16838, 82, 70};          // 210 x 297 mm

// The usual left margin of a document: one inch, column 10.
inline constexpr int32_t kUsualLeftMargin = 1440;

// How far to move every horizontal position of a document so that its text
// lies on the paper. A damaged or foreign header gives a margin base that
// puts the text off the sheet (left of it, or beyond its right edge): when
// the margins of the document's first paragraph, `left` and `right` (twips
// from the paper's left edge), do not lie on the paper, every position is
// moved by the same amount, so that the document is laid out exactly as
// with the usual header value, a margin base of one inch. A document whose
// text lies on the paper is not moved, and a text area wider than the sheet
// keeps its width. `marginBase`: the header's margin, in twips.
constexpr int32_t horizontalShift(const Paper &paper, int32_t marginBase, int32_t left,
                                  int32_t right) {
  const bool onThePaper = left >= 0 && right <= paper.width;
  if (onThePaper) return 0;
  // Computed in 64 bits: a damaged base may lie anywhere in 32.
  const int64_t shift = int64_t{kUsualLeftMargin} - marginBase;
  return static_cast<int32_t>(shift < INT32_MIN ? INT32_MIN : shift > INT32_MAX ? INT32_MAX : shift);
}

}  // namespace m11view
