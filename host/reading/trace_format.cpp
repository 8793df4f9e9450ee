/*
 * Turns each call of the filter's run into one line of text in the output buffer. Calls go through
 * line(), except signalBreak, which also picks an answer and hands it back to its caller.
 * Character, subdocument and break calls are reported to endWatch_ first; formatting calls leave
 * it untouched.
 */
#include "trace_format.h"

namespace m11view {

// The flush check waits for the newline, so "SetMargins 1440 10080" is complete before it; an
// empty list gives the bare name.
void TraceFormat::line(const char *name, std::initializer_list<int32_t> args) {
  out_.append(name);
  for (int32_t v : args) {
    out_.append(' ');
    out_.appendNumber(v);
  }
  out_.append('\n');
  out_.flushIfFull();
}

void TraceFormat::enterEntryPoint(const char *name) {
  out_.append("> ");
  line(name, {});
}

// The name is dropped, so a result of -1 reads "< -1" and belongs to the entry point entered
// before it.
void TraceFormat::leaveEntryPoint(const char *, int32_t result) { line("<", {result}); }

void TraceFormat::emitChar(int32_t ch) {
  endWatch_.content();
  line("EmitChar", {ch});
}
void TraceFormat::emitCharClass(int32_t ch, int32_t cls) {
  endWatch_.content();
  line("EmitCharClass", {ch, cls});
}
void TraceFormat::emitSpecial(int32_t code, int32_t one) {
  endWatch_.content();
  line("EmitSpecial", {code, one});
}
void TraceFormat::setAttribute(int32_t code, int32_t on) { line("SetAttribute", {code, on}); }
void TraceFormat::setAlignment(int32_t code) { line("SetAlignment", {code}); }
void TraceFormat::setIndents(int32_t first, int32_t right, int32_t left) {
  line("SetIndents", {first, right, left});
}
void TraceFormat::beginTabList() { line("BeginTabList", {}); }
void TraceFormat::endTabList() { line("EndTabList", {}); }
void TraceFormat::addTabStop(const TabStop &stop) {
  line("AddTabStop", {stop.type, stop.decimalChar, stop.leader, static_cast<int32_t>(stop.position)});
}
void TraceFormat::setMargins(int32_t left, int32_t right) { line("SetMargins", {left, right}); }
void TraceFormat::beginSubdocument(int32_t kind, int32_t variant) {
  endWatch_.subdocumentBegun(kind);
  line("BeginSubdocument", {kind, variant});
}
void TraceFormat::setSectionKind(int32_t zero) { line("SetSectionKind", {zero}); }
void TraceFormat::setLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b) {
  line("SetLineSpacing", {mode, value, a, b});
}

// With answers_ "10" the calls get 1, 0 and then 0 from there on. The subtraction relies on each
// character being a digit.
int32_t TraceFormat::nextAnswer() {
  if (answersUsed_ >= answers_.size()) return 0;
  return answers_[answersUsed_++] - '0';
}

// Builds its line by hand because " -> " stands before the answer, so it must end the line and
// check the buffer itself.
int32_t TraceFormat::signalBreak(int32_t code, int32_t zero) {
  endWatch_.breakSignalled(code);
  const int32_t answer = nextAnswer();
  out_.append("SignalBreak ");
  out_.appendNumber(code);
  out_.append(' ');
  out_.appendNumber(zero);
  out_.append(" -> ");
  out_.appendNumber(answer);
  out_.append('\n');
  out_.flushIfFull();
  return answer;
}

}  // namespace m11view
