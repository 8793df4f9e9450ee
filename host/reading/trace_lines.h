// The line of the trace for each output routine call: the routine's name,
// then its numbers in the order of the call ("EmitChar 72", "SetMargins
// 1440 10080"), and for SignalBreak the answer it got ("SignalBreak 2 0 ->
// 0"). The trace writer writes these lines, and so do the test hosts that
// record calls, so that a test reads the calls as the trace shows them.
// Header-only: the test hosts of the filter use it without linking
// m11view's code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "vs_m11.h"

namespace m11view {

// `Out` takes text and numbers: append(std::string_view), append(char),
// appendNumber(int32_t), and endLine() after each line.
template <typename Out>
class TraceLines {
 public:
  explicit TraceLines(Out &out) : out_(out) {}

  void emitChar(int32_t ch) { line("EmitChar", {ch}); }
  void emitCharClass(int32_t ch, int32_t cls) { line("EmitCharClass", {ch, cls}); }
  void emitSpecial(int32_t code, int32_t one) { line("EmitSpecial", {code, one}); }
  void setAttribute(int32_t code, int32_t on) { line("SetAttribute", {code, on}); }
  void setAlignment(int32_t code) { line("SetAlignment", {code}); }
  void setIndents(int32_t first, int32_t right, int32_t left) {
    line("SetIndents", {first, right, left});
  }
  void beginTabList() { line("BeginTabList", {}); }
  void endTabList() { line("EndTabList", {}); }
  void addTabStop(const TabStop &stop) {
    line("AddTabStop",
         {stop.type, stop.decimalChar, stop.leader, static_cast<int32_t>(stop.position)});
  }
  void setMargins(int32_t left, int32_t right) { line("SetMargins", {left, right}); }
  void beginSubdocument(int32_t kind, int32_t variant) {
    line("BeginSubdocument", {kind, variant});
  }
  void setSectionKind(int32_t zero) { line("SetSectionKind", {zero}); }
  void setLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b) {
    line("SetLineSpacing", {mode, value, a, b});
  }
  void signalBreak(int32_t code, int32_t zero, int32_t answer) {
    numbers("SignalBreak", {code, zero});
    out_.append(" -> ");
    out_.appendNumber(answer);
    out_.endLine();
  }
  // An entry point's call ("> VwStreamRead") and its result ("< 0").
  void enterEntryPoint(const char *name) {
    out_.append("> ");
    line(name, {});
  }
  void leaveEntryPoint(int32_t result) { line("<", {result}); }

 private:
  void numbers(std::string_view name, std::initializer_list<int32_t> values) {
    out_.append(name);
    for (int32_t v : values) {
      out_.append(' ');
      out_.appendNumber(v);
    }
  }
  void line(std::string_view name, std::initializer_list<int32_t> values) {
    numbers(name, values);
    out_.endLine();
  }

  Out &out_;
};

}  // namespace m11view
