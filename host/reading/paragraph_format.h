// The layout of a paragraph as the document gives it, in the host's own
// terms: alignment, margins and indents in twips, line spacing, and the tab
// stops of the ruler with their fill characters already in Unicode.
#pragma once

#include <cstdint>
#include <vector>

#include "codes.h"

namespace m11view {

struct TabStopFormat {
  TabKind kind = TabKind::Left;
  int32_t position = 0;      // twips from the left margin
  char32_t leader = U' ';    // fill before the stop; a space for none
  char32_t decimalChar = 0;  // decimal stops: the character to align on; else 0
  bool operator==(const TabStopFormat &) const = default;
};

struct ParagraphFormat {
  Alignment alignment = Alignment::Left;
  // From the page's left edge, in twips. The right indent counts from the
  // right margin inwards and may be negative (taken as 0 by the page writers).
  int32_t marginLeft = 0, marginRight = 10800;
  int32_t indentFirst = 0, indentRight = 0, indentLeft = 0;
  int32_t lineSpacing = kSingleSpacing;  // twentieths of a point per line
  std::vector<TabStopFormat> tabStops;
  bool operator==(const ParagraphFormat &) const = default;
};

}  // namespace m11view
