#include "plain_format.h"

#include "codes.h"
#include "cp437.h"

namespace m11view {

void PlainFormat::character(int32_t ch) {
  appendCp437(out_.text(), static_cast<uint8_t>(ch));
  paragraphHasText_ = true;
}

void PlainFormat::emitChar(int32_t ch) { character(ch); }

void PlainFormat::emitCharClass(int32_t ch, int32_t cls) {
  if (charClassFor(cls) == CharClass::Literal) character(ch);
}

// Fields and soft hyphens are not text; a page break stays visible as a
// form feed, a non-breaking space as U+00A0.
void PlainFormat::emitSpecial(int32_t code, int32_t) {
  switch (specialFor(code)) {
    case Special::Tab: out_.append('\t'); break;
    case Special::PageBreak: out_.append('\f'); break;
    case Special::NonBreakingSpace: out_.append("\u00A0"); break;
    default: return;
  }
  paragraphHasText_ = true;
}

int32_t PlainFormat::signalBreak(int32_t code, int32_t) { return viewerAnswer(code); }

// Every read is one paragraph. The read that reports the end of the
// document holds the text after the last paragraph break, which is usually
// nothing; it makes a line only when it has text.
void PlainFormat::endOfRead(int32_t result) {
  if (result == 0 || paragraphHasText_) out_.append('\n');
  paragraphHasText_ = false;
  out_.flushIfFull();
}

}  // namespace m11view
