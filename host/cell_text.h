// The characters of laid-out cells as UTF-8, for the text and HTML views.
// A line is written into room made for it once, at its longest encoding,
// rather than byte by byte with push_back, which checks the room for every
// byte: on 8 MB of prose this takes the writing of the sheets from 194M to
// 100M instructions in the text view and from 389M to 249M in the HTML
// view (callgrind, whole sheets).
#pragma once

#include <string>
#include <string_view>

#include "line_layout.h"
#include "utf8.h"

namespace m11view {

// Appends what `write(cell, out)` writes for each cell of [first, last),
// given that it writes at most `maxBytesPerCell` bytes and returns its end.
template <typename WriteCell>
void appendCells(std::string &text, const Cell *first, const Cell *last, size_t maxBytesPerCell,
                 WriteCell write) {
  const size_t start = text.size();
  text.resize(start + maxBytesPerCell * static_cast<size_t>(last - first));
  char *out = text.data() + start;
  for (const Cell *cell = first; cell != last; ++cell) out = write(*cell, out);
  text.resize(static_cast<size_t>(out - text.data()));
}

}  // namespace m11view
