/*
 * Passes each call on to lines_, which words the line and ends it through out_, where the buffer
 * is flushed if full. What is kept here is state: endWatch_ follows characters, subdocument starts
 * and breaks, and answersUsed_ counts the answers given.
 */
#include "trace_writer.h"

namespace m11view {

void TraceWriter::enterEntryPoint(const char *name) { lines_.enterEntryPoint(name); }
void TraceWriter::leaveEntryPoint(const char *, int32_t result) { lines_.leaveEntryPoint(result); }

void TraceWriter::emitChar(int32_t ch) {
  endWatch_.content();
  lines_.emitChar(ch);
}
void TraceWriter::emitCharClass(int32_t ch, int32_t cls) {
  endWatch_.content();
  lines_.emitCharClass(ch, cls);
}
void TraceWriter::emitSpecial(int32_t code, int32_t one) {
  endWatch_.content();
  lines_.emitSpecial(code, one);
}
void TraceWriter::setAttribute(int32_t code, int32_t on) { lines_.setAttribute(code, on); }
void TraceWriter::setAlignment(int32_t code) { lines_.setAlignment(code); }
void TraceWriter::setIndents(int32_t first, int32_t right, int32_t left) {
  lines_.setIndents(first, right, left);
}
void TraceWriter::beginTabList() { lines_.beginTabList(); }
void TraceWriter::endTabList() { lines_.endTabList(); }
void TraceWriter::addTabStop(const TabStop &stop) { lines_.addTabStop(stop); }
void TraceWriter::setMargins(int32_t left, int32_t right) { lines_.setMargins(left, right); }
void TraceWriter::beginSubdocument(int32_t kind, int32_t variant) {
  endWatch_.subdocumentBegun(kind);
  lines_.beginSubdocument(kind, variant);
}
void TraceWriter::setSectionKind(int32_t zero) { lines_.setSectionKind(zero); }
void TraceWriter::setLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b) {
  lines_.setLineSpacing(mode, value, a, b);
}

// The position moves on only while digits remain, so an empty answers_ gives 0 for each break.
int32_t TraceWriter::nextAnswer() {
  if (answersUsed_ >= answers_.size()) return 0;
  return answers_[answersUsed_++] - '0';
}

// Takes exactly one answer per break and uses that value for both the line and the return, so the
// trace shows what the caller got; a second nextAnswer() call here would shift the later answers.
int32_t TraceWriter::signalBreak(int32_t code, int32_t zero) {
  endWatch_.breakSignalled(code);
  const int32_t answer = nextAnswer();
  lines_.signalBreak(code, zero, answer);
  return answer;
}

}  // namespace m11view
