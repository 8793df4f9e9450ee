#include "plain_format.h"

#include <cstring>

#include "codes.h"
#include "cp437.h"

namespace m11view {

void PlainFormat::flushPending() {
  out_.text().append(pending_, pendingUsed_);
  pendingUsed_ = 0;
  out_.flushIfFull();
}

// The hot path of a plain conversion: one table lookup and one 4-byte
// store (the encoding's length byte lands past the character and is
// overwritten by the next one).
void PlainFormat::character(int32_t ch) {
  if (separatorPending_) [[unlikely]] putPendingSeparator(ch == ' ');
  if (pendingUsed_ + sizeof(Utf8Char) > kPendingSize) [[unlikely]] flushPending();
  const Utf8Char &u = cp437Utf8(static_cast<uint8_t>(ch));
  std::memcpy(pending_ + pendingUsed_, &u, sizeof u);
  pendingUsed_ += u.length;
  paragraphHasText_ = true;
}

// Whether the text written last ends with a space, as far as it is still
// held here; text already written out counts as not ending in one.
bool PlainFormat::lastByteIsSpace() const {
  if (pendingUsed_ > 0) return pending_[pendingUsed_ - 1] == ' ';
  const std::string &held = out_.text();
  return !held.empty() && held.back() == ' ';
}

void PlainFormat::put(std::string_view bytes) {
  if (pendingUsed_ + bytes.size() > kPendingSize) flushPending();
  std::memcpy(pending_ + pendingUsed_, bytes.data(), bytes.size());
  pendingUsed_ += bytes.size();
}

void PlainFormat::emitChar(int32_t ch) { character(ch); }

// user1 is the DocumentSink pointer that the stream driver registered.
void PlainFormat::emitCharDirect(int32_t ch, SoUser user1, SoUser) {
  static_cast<PlainFormat *>(reinterpret_cast<DocumentSink *>(user1))->character(ch);
}

void PlainFormat::emitCharClass(int32_t ch, int32_t cls) {
  if (charClassFor(cls) == CharClass::Literal) character(ch);
}

// Fields and soft hyphens are not text; a page break stays visible as a
// form feed, a non-breaking space as U+00A0.
void PlainFormat::emitSpecial(int32_t code, int32_t) {
  if (separatorPending_) putPendingSeparator(false);
  switch (specialFor(code)) {
    case Special::Tab: put("\t"); break;
    case Special::PageBreak: put("\f"); break;
    case Special::NonBreakingSpace: put("\u00A0"); break;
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
  if (!nextIsSpace && !lastByteIsSpace()) put(" ");
}

void PlainFormat::beginSubdocument(int32_t, int32_t) { separateFromParagraph(); }

int32_t PlainFormat::signalBreak(int32_t code, int32_t) {
  if (code == VW_BREAK_SUBDOC_CLOSE) separateFromParagraph();
  return viewerAnswer(code);
}

// Every read is one paragraph. The read that reports the end of the
// document holds the text after the last paragraph break, which is usually
// nothing; it makes a line only when it has text.
void PlainFormat::endOfRead(int32_t result) {
  if (result == 0 || paragraphHasText_) put("\n");
  paragraphHasText_ = false;
  separatorPending_ = false;
}

}  // namespace m11view
