#include "plain_writer.h"

#include "codes.h"

namespace m11view {
namespace {

constexpr std::string_view kCommentMark = "[Comment] ";

// Punctuation that closes up to the word before it.
bool closesUp(char c) {
  switch (c) {
    case '.': case ',': case ';': case ':': case '!': case '?': case ')': case ']': case '}':
      return true;
    default: return false;
  }
}

}  // namespace

void PlainWriter::put(std::string_view bytes) {
  out_.append(bytes);
  atLineStart_ = bytes.back() == '\n';
  paragraphHasOutput_ = true;
}

// Whether the text written last ends with a space, as far as it is still
// held here; text already written out counts as not ending in one.
bool PlainWriter::lastIsSpace() const {
  const std::string &held = out_.text();
  return !held.empty() && held.back() == ' ';
}

void PlainWriter::newLine() {
  if (!atLineStart_) put('\n');
  separatorPending_ = false;
}

// Before text that goes out: the mark of a comment's line, the space that
// sets a subdocument (or a change of layout) apart, and no second space
// (nor a space before a full stop) where a field or a command was left
// out. Punctuation closes up only to the text of its own stretch: the
// space before a separator is the separator, whoever wrote it, and taking
// it away would join the words on either side.
void PlainWriter::beforeText(std::string_view next) {
  if (commentMarkPending_) {
    commentMarkPending_ = false;
    separatorPending_ = false;
    if (!atLineStart_) put('\n');
    put(kCommentMark);
    // The mark's space is not the document's: punctuation after a field
    // left out at the comment's start does not close up to it.
    leftOut_ = false;
  }
  if (separatorPending_) {
    separatorPending_ = false;
    leftOut_ = false;
    if (next.front() != ' ' && !lastIsSpace() && !atLineStart_) put(' ');
  }
  if (leftOut_) {
    leftOut_ = false;
    if (lastIsSpace() && closesUp(next.front())) out_.text().pop_back();
  }
}

void PlainWriter::text(std::string_view utf8, uint16_t) {
  const bool afterLeftOut = leftOut_;
  beforeText(utf8);
  // The space before a left-out field or command stands for the one after.
  if (afterLeftOut && lastIsSpace() && utf8.front() == ' ') utf8.remove_prefix(1);
  if (!utf8.empty()) put(utf8);
}

// Fields and soft hyphens are not text; a page break stays visible as a
// form feed, a non-breaking space as U+00A0.
void PlainWriter::special(Special kind, int32_t, uint16_t) {
  std::string_view out;
  switch (kind) {
    case Special::Tab: out = "\t"; break;
    case Special::PageBreak: out = "\f"; break;
    case Special::NonBreakingSpace: out = "\u00A0"; break;
    case Special::SoftHyphen: return;
    default: leftOut_ = true; return;
  }
  beforeText(out);
  put(out);
}

// A subdocument that opens or closes inside a paragraph (a footnote, say)
// keeps its own words apart from the paragraph's, so that a search finds
// both: one space goes between them, unless one is there already, the text
// goes on with a space of its own, or the paragraph ends first. A comment
// is not the document's text: its lines are marked, and the text after it
// goes on on a line of its own.
void PlainWriter::beginSubdocument(int32_t kind, int32_t) {
  if (kind == kCommentKind) {
    inComment_ = true;
    commentMarkPending_ = true;
    return;
  }
  separatorPending_ = !atLineStart_;
}

void PlainWriter::endSubdocument() {
  if (inComment_) {
    inComment_ = false;
    commentMarkPending_ = false;
    newLine();
    return;
  }
  separatorPending_ = !atLineStart_;
}

// The page starts a new line where the layout changes (a ruler, a centred
// line), so the words on either side stay apart here too.
void PlainWriter::changeFormat(const ParagraphFormat &) { separatorPending_ = !atLineStart_; }

// Text that the end of the document cut off makes a line only when it has
// text; an empty paragraph is an empty line.
void PlainWriter::endParagraph(bool ended) {
  if (!atLineStart_) {
    put('\n');
  } else if (ended && !paragraphHasOutput_) {
    put('\n');
  }
  separatorPending_ = false;
  leftOut_ = false;
  if (inComment_) commentMarkPending_ = true;
  out_.flushIfFull();
}

}  // namespace m11view
