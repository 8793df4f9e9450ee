// A host for tests: registers every output routine the filter calls and
// records each call as one line of the trace format ("EmitChar 72",
// "SignalBreak 2 0 -> 0", written as --format=trace writes it), checking that user1 and user2 arrive intact.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host_routines.h"
#include "trace_text.h"
#include "vs_m11.h"

namespace m11test {

class RecordingHost {
 public:
  static constexpr SoUser kUser2 = static_cast<SoUser>(0xC0FFEEu);

  std::vector<std::string> calls;
  std::deque<int32_t> answers;  // to successive SignalBreak calls; 0 after the last
  int32_t defaultAnswer = 0;
  int badUserWords = 0;         // calls whose user words were not ours
  std::vector<TabStop> tabStops;  // copies of every AddTabStop record

  // Registers every routine with p and points the user words at this host.
  void attach(FilterProc *p) {
    VwSetUser(reinterpret_cast<SoUser>(this), kUser2 ^ reinterpret_cast<SoUser>(this), p);
    registerRoutines<RecordingHost>(p);
  }

  void clear() {
    calls.clear();
    tabStops.clear();
  }

 private:
  friend m11view::RoutineTable m11view::routinesOf<RecordingHost>();

  static RecordingHost *self(SoUser u1, SoUser u2) {
    auto *h = reinterpret_cast<RecordingHost *>(u1);
    if ((u2 ^ u1) != kUser2) h->badUserWords++;
    return h;
  }
  m11view::TraceLines<TraceText> trace() { return text_.into(calls); }

  static void emitChar(int32_t ch, SoUser a, SoUser b) { self(a, b)->trace().emitChar(ch); }
  static void emitCharClass(int32_t ch, int32_t cls, SoUser a, SoUser b) {
    self(a, b)->trace().emitCharClass(ch, cls);
  }
  static void emitSpecial(int32_t code, int32_t one, SoUser a, SoUser b) {
    self(a, b)->trace().emitSpecial(code, one);
  }
  static void setAttribute(int32_t code, int32_t on, SoUser a, SoUser b) {
    self(a, b)->trace().setAttribute(code, on);
  }
  static void setAlignment(int32_t code, SoUser a, SoUser b) {
    self(a, b)->trace().setAlignment(code);
  }
  static void setIndents(int32_t f, int32_t r, int32_t l, SoUser a, SoUser b) {
    self(a, b)->trace().setIndents(f, r, l);
  }
  static void beginTabList(SoUser a, SoUser b) { self(a, b)->trace().beginTabList(); }
  static void endTabList(SoUser a, SoUser b) { self(a, b)->trace().endTabList(); }
  static void addTabStop(const TabStop *t, SoUser a, SoUser b) {
    RecordingHost *h = self(a, b);
    h->tabStops.push_back(*t);
    h->trace().addTabStop(*t);
  }
  static void setMargins(int32_t l, int32_t r, SoUser a, SoUser b) {
    self(a, b)->trace().setMargins(l, r);
  }
  static void beginSubdocument(int32_t kind, int32_t variant, SoUser a, SoUser b) {
    self(a, b)->trace().beginSubdocument(kind, variant);
  }
  static int32_t signalBreak(int32_t code, int32_t zero, SoUser a, SoUser b) {
    RecordingHost *h = self(a, b);
    int32_t answer = h->defaultAnswer;
    if (!h->answers.empty()) {
      answer = h->answers.front();
      h->answers.pop_front();
    }
    h->trace().signalBreak(code, zero, answer);
    return answer;
  }
  static void setSectionKind(int32_t zero, SoUser a, SoUser b) {
    self(a, b)->trace().setSectionKind(zero);
  }
  static void setLineSpacing(int32_t mode, int32_t v, int32_t x, int32_t y, SoUser a, SoUser b) {
    self(a, b)->trace().setLineSpacing(mode, v, x, y);
  }

  TraceText text_;
};

}  // namespace m11test
