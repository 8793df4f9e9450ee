// The sheet of paper a document is printed on, and where its text stands on
// it. Documents give their margins as positions from the paper's left
// edge; a damaged one may give positions off the paper, which every writer
// that lays out a page (the text page, HTML and ODT) places back the same
// way.
#pragma once

#include <cstdint>
#include <string_view>

namespace m11view {

inline constexpr int32_t kTwipsPerInch = 1440;

struct Paper {
  std::string_view name;
  int32_t width;   // twips
  int32_t height;  // twips
  int columns;     // at 10 characters per inch
  int lines;       // at 6 lines per inch
  std::string_view cssWidth, cssHeight;
};

inline constexpr Paper kLetter{"letter", 12240, 15840, 85, 66, "8.5in", "11in"};
inline constexpr Paper kA4{"a4", 11906, 16838, 82, 70, "210mm", "297mm"};

// US letter, the default paper.
inline constexpr int32_t kPaperWidth = kLetter.width;
inline constexpr int32_t kPaperHeight = kLetter.height;

// The usual left margin of a document: one inch, column 10.
inline constexpr int32_t kUsualLeftMargin = kTwipsPerInch;

// How far to move every horizontal position of a document so that its text
// lies on the paper. A damaged or foreign header gives a margin base that
// puts the text off the sheet (left of it, or beyond its right edge): when
// the left margin of the document's first paragraph, `left` (twips from
// the paper's left edge), does not lie on the paper, every position is
// moved by the same amount, so that the document is laid out exactly as
// with the usual header value, a margin base of one inch. A document whose
// text starts on the paper is not moved. A text area wider than the sheet,
// `right` past the paper's edge, is the document's own (it was printed at
// a smaller pitch or on wider paper): it keeps its place and its width,
// and no writer wraps its lines at the paper's edge; the same holds for any
// later ruler. `marginBase`: the header's margin, in twips.
int32_t horizontalShift(const Paper &paper, int32_t marginBase, int32_t left, int32_t right);

// The text area between the left and the right margin, in twips from the
// paper's left edge.
struct TextArea {
  int32_t left = 0;
  int32_t right = 0;
  bool operator==(const TextArea &) const = default;
};

// `left` and `right` as a paragraph gives them, moved onto `paper` by the
// rule of horizontalShift with `left` as the margin base: an area off the
// paper moves so that its left edge lies one inch in, keeping its width. A
// right edge left of the left one is taken as the left one (an empty area).
TextArea placeOnPaper(int32_t left, int32_t right, const Paper &paper = kLetter);

}  // namespace m11view
