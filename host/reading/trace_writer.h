// --format=trace: one line per entry point call, result and output routine
// call, in the fixed trace format that golden files and developers rely on.
// It stands on the filter's raw interface (a sink of stream_driver.h), since
// it shows the calls themselves.
#pragma once

#include <string>

#include "cut_off.h"
#include "output_buffer.h"
#include "trace_lines.h"
#include "vs_m11.h"

namespace m11view {

class TraceWriter {
 public:
  // `answers`: one digit per SignalBreak, in order; 0 after the last.
  TraceWriter(OutputBuffer &out, std::string answers)
      : out_{out}, lines_(out_), answers_(std::move(answers)) {}

  void enterEntryPoint(const char *name);
  void leaveEntryPoint(const char *name, int32_t result);

  void emitChar(int32_t ch);
  void emitCharClass(int32_t ch, int32_t cls);
  void emitSpecial(int32_t code, int32_t one);
  void setAttribute(int32_t code, int32_t on);
  void setAlignment(int32_t code);
  void setIndents(int32_t first, int32_t right, int32_t left);
  void beginTabList();
  void endTabList();
  void addTabStop(const TabStop &stop);
  void setMargins(int32_t left, int32_t right);
  void beginSubdocument(int32_t kind, int32_t variant);
  int32_t signalBreak(int32_t code, int32_t zero);
  void setSectionKind(int32_t zero);
  void setLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b);

  // How the calls ended, for finding whether the document was cut off.
  const DocumentEndWatch &endWatch() const { return endWatch_; }

 private:
  // The output buffer as the trace's lines take it: each line ended with
  // a newline, and the buffer written out whenever it is full.
  struct Lines {
    OutputBuffer &buffer;
    void append(std::string_view s) { buffer.append(s); }
    void append(char c) { buffer.append(c); }
    void appendNumber(int32_t value) { buffer.appendNumber(value); }
    void endLine() {
      buffer.append('\n');
      buffer.flushIfFull();
    }
  };

  int32_t nextAnswer();

  Lines out_;
  TraceLines<Lines> lines_;
  std::string answers_;
  size_t answersUsed_ = 0;
  DocumentEndWatch endWatch_;
};

}  // namespace m11view
