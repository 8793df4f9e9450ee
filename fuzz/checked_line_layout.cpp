// The line layout of the fuzzed host code, checked as it runs: every text
// of words only that layoutSegment lays out from its cells, whatever the
// document, the page builder, the paginator and the other views make of
// it, must give the lines of the word-by-word layout. The host's own
// layoutSegment is built for the targets under the name
// layoutSegmentAsBuilt (fuzz/CMakeLists.txt), and this one stands in its
// place: the page builder and the paginator call it unchanged. A signature
// that drifts from the host's leaves one of the two names undefined, and
// the targets do not link.
#include <string>
#include <string_view>
#include <vector>

#include "line_layout.h"
#include "utf8.h"
#include "view_harness.h"

namespace m11view {

Segment layoutSegmentAsBuilt(const ParagraphText &text, const ParagraphFormat &format,
                             bool firstLineOfParagraph, std::string_view pageNumber,
                             LineStore *store);

namespace {

std::string shown(const std::vector<Cell> &line) {
  std::string out;
  for (const Cell &cell : line) appendUtf8(out, cell.ch);
  return out;
}

// The first line where the two layouts part, shown as each has it.
std::string firstDifference(const std::vector<std::vector<Cell>> &fromCells,
                            const std::vector<std::vector<Cell>> &byWords) {
  size_t at = 0;
  while (at < fromCells.size() && at < byWords.size() && fromCells[at] == byWords[at]) ++at;
  const auto lineOf = [at](const std::vector<std::vector<Cell>> &lines) {
    return at < lines.size() ? "\"" + shown(lines[at]) + "\"" : std::string("none");
  };
  return "line " + std::to_string(at) + " of " + std::to_string(fromCells.size()) + " and " +
         std::to_string(byWords.size()) + ": from the cells " + lineOf(fromCells) +
         ", word by word " + lineOf(byWords);
}

}  // namespace

Segment layoutSegment(const ParagraphText &text, const ParagraphFormat &format,
                      bool firstLineOfParagraph, std::string_view pageNumber, LineStore *store) {
  Segment segment = layoutSegmentAsBuilt(text, format, firstLineOfParagraph, pageNumber, store);
  if (text.wordsOnly()) {
    const Segment byWords = layoutWordByWord(text, format, firstLineOfParagraph, pageNumber);
    m11fuzz::mustHold(byWords.lines == segment.lines,
                      "text of words only laid out from its cells parts from the word-by-word layout",
                      firstDifference(segment.lines, byWords.lines));
  }
  return segment;
}

}  // namespace m11view
