// Line layout of the fixed-pitch page shared by the text and HTML views: a
// run of a paragraph, laid out with one format, becomes lines of columns of
// 144 twips (10 per inch), with wrapping, alignment, indents, tab stops with
// leaders and line spacing. Pure: no I/O, no state between calls.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "paragraph_format.h"

namespace m11view {

enum class CellKind : uint8_t {
  Text,    // a character of the document
  Leader,  // fill before a tab stop
  Code,    // an embedded command or unknown code, shown with --show-codes
  Field,   // a page number or date, or a placeholder for one
  NoteMark,  // the reference mark of a footnote
};

// One column of a line: a character, what it is, its attributes.
struct Cell {
  char32_t ch = U' ';
  CellKind kind = CellKind::Text;
  uint16_t attributes = 0;
  bool operator==(const Cell &) const = default;
};

// What a paragraph holds before it is laid out.
struct Item {
  // PageNumber stands for the number of the page a line is printed on;
  // it is replaced by digits before layout.
  enum class Type : uint8_t { Glyph, Space, Tab, SoftHyphen, PageNumber };
  Type type;
  Cell cell;
};

// A run of a paragraph laid out with one format: its lines, each starting at
// column 0 of the page, without trailing spaces.
struct Segment {
  const ParagraphFormat *format;
  std::vector<std::vector<Cell>> lines;
  int blankLinesAfterEachLine = 0;
};

// Lays out `items` with `format`. `firstLineOfParagraph` chooses the first
// line's own indent for the first line; every PageNumber item shows
// `pageNumber`, as field glyphs with the item's attributes.
Segment layoutSegment(const std::vector<Item> &items, const ParagraphFormat &format,
                      bool firstLineOfParagraph, std::string_view pageNumber);

// The blank lines after each line for a line spacing (240 = single).
int blankLinesFor(int32_t lineSpacing);

// The page column of a position in twips, limited to the page.
int columnOf(int32_t twips);
// The column where the page's left margin lies.
int leftMarginColumn(const ParagraphFormat &format);

}  // namespace m11view
