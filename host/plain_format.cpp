#include "plain_format.h"

namespace m11view {

void PlainFormat::text(std::string_view utf8, uint16_t) {
  if (separatorPending_) [[unlikely]] putPendingSeparator(utf8.front() == ' ');
  out_.append(utf8);
  paragraphHasText_ = true;
}

// Fields and soft hyphens are not text; a page break stays visible as a
// form feed, a non-breaking space as U+00A0.
void PlainFormat::special(Special kind, int32_t, uint16_t) {
  if (separatorPending_) putPendingSeparator(false);
  switch (kind) {
    case Special::Tab: out_.append('\t'); break;
    case Special::PageBreak: out_.append('\f'); break;
    case Special::NonBreakingSpace: out_.append("\u00A0"); break;
    default: return;
  }
  paragraphHasText_ = true;
}

// A subdocument that opens or closes inside a paragraph (a footnote, say)
// keeps its own words apart from the paragraph's, so that a search finds
// both: one space goes between them, unless one is there already, the text
// goes on with a space of its own, or the paragraph ends first.
void PlainFormat::separateFromParagraph() { separatorPending_ = paragraphHasText_; }

void PlainFormat::putPendingSeparator(bool nextIsSpace) {
  separatorPending_ = false;
  const std::string &held = out_.text();
  const bool lastIsSpace = !held.empty() && held.back() == ' ';
  if (!nextIsSpace && !lastIsSpace) out_.append(' ');
}

void PlainFormat::beginSubdocument(int32_t, int32_t) { separateFromParagraph(); }

void PlainFormat::endSubdocument() { separateFromParagraph(); }

// Text that the end of the document cut off makes a line only when it has
// text.
void PlainFormat::endParagraph(bool ended) {
  if (ended || paragraphHasText_) out_.append('\n');
  paragraphHasText_ = false;
  separatorPending_ = false;
  out_.flushIfFull();
}

}  // namespace m11view
