#include "trace_writer.h"

namespace m11view {

void TraceFormat::enterEntryPoint(const char *name) { lines_.enterEntryPoint(name); }
void TraceFormat::leaveEntryPoint(const char *, int32_t result) { lines_.leaveEntryPoint(result); }

void TraceFormat::emitChar(int32_t ch) {
  endWatch_.content();
  lines_.emitChar(ch);
}
void TraceFormat::emitCharClass(int32_t ch, int32_t cls) {
  endWatch_.content();
  lines_.emitCharClass(ch, cls);
}
void TraceFormat::emitSpecial(int32_t code, int32_t one) {
  endWatch_.content();
  lines_.emitSpecial(code, one);
}
void TraceFormat::setAttribute(int32_t code, int32_t on) { lines_.setAttribute(code, on); }
void TraceFormat::setAlignment(int32_t code) { lines_.setAlignment(code); }
void TraceFormat::setIndents(int32_t first, int32_t right, int32_t left) {
  lines_.setIndents(first, right, left);
}
void TraceFormat::beginTabList() { lines_.beginTabList(); }
void TraceFormat::endTabList() { lines_.endTabList(); }
void TraceFormat::addTabStop(const TabStop &stop) { lines_.addTabStop(stop); }
void TraceFormat::setMargins(int32_t left, int32_t right) { lines_.setMargins(left, right); }
void TraceFormat::beginSubdocument(int32_t kind, int32_t variant) {
  endWatch_.subdocumentBegun(kind);
  lines_.beginSubdocument(kind, variant);
}
void TraceFormat::setSectionKind(int32_t zero) { lines_.setSectionKind(zero); }
void TraceFormat::setLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b) {
  lines_.setLineSpacing(mode, value, a, b);
}

int32_t TraceFormat::nextAnswer() {
  if (answersUsed_ >= answers_.size()) return 0;
  return answers_[answersUsed_++] - '0';
}

int32_t TraceFormat::signalBreak(int32_t code, int32_t zero) {
  endWatch_.breakSignalled(code);
  const int32_t answer = nextAnswer();
  lines_.signalBreak(code, zero, answer);
  return answer;
}

}  // namespace m11view
