// The counts of the JSON summary record, gathered from the events as they
// pass. What counts as what:
// - characters: Unicode characters of text runs (not tabs, fields or other
//   specials, not command text);
// - words: maximal runs of characters that are not white space, where
//   white space is the ASCII space, tab, line feed, vertical tab, form feed
//   and carriage return, and U+00A0. A non-breaking space keeps two words
//   on one line but they stay two words, as a reader counts them. Tabs,
//   page breaks, non-breaking spaces, paragraph ends, the places where a
//   subdocument begins or ends and changes of layout (where the page starts
//   a new line) separate words too; soft hyphens, fields and commands,
//   which print nothing or nothing of the text, do not.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "codes.h"

namespace m11view {

struct TextStatistics {
  uint64_t paragraphs = 0, words = 0, characters = 0, nonAsciiCharacters = 0;
  uint64_t graphicsCharacters = 0, pageBreaks = 0;
  // beginSubdocument events by kind: header, footer, footnote, comment.
  std::array<uint64_t, 4> subdocuments{};
};

class StatisticsCounter {
 public:
  void text(std::string_view utf8, uint16_t attributes);
  void special(Special kind);
  void beginSubdocument(int32_t kind);
  void separateWords() { inWord_ = false; }
  void endParagraph();

  const TextStatistics &statistics() const { return counts_; }

 private:
  TextStatistics counts_;
  bool inWord_ = false;
};

}  // namespace m11view
