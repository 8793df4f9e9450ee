// The output routines of a host that folds every call it receives into one
// digest (foldCall) instead of recording it: the fuzz targets' checking
// host and the hardening tests' lean host, which allocates nothing. Host
// derives from DigestHost<Host> and gives
//   static Host &self(SoUser u1, SoUser u2)  itself, from the user words;
//   void check(int id, std::initializer_list<int64_t> args)
//                                            what it holds a call to;
//   int32_t answer(int32_t code)             the answer to a SignalBreak;
//   void called(int id)                      what it does after each call.
// Every call is folded with all its arguments (a SignalBreak with its
// answer), in the order of the call.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "host_routines.h"
#include "vs_m11.h"

namespace m11test {

template <typename Host>
class DigestHost {
 public:
  uint64_t digest = kDigestStart;

 private:
  friend m11view::RoutineTable m11view::routinesOf<Host>();

  static void call(SoUser a, SoUser b, int id, std::initializer_list<int64_t> args) {
    Host &h = Host::self(a, b);
    h.check(id, args);
    h.fold(id, args);
  }
  void fold(int id, std::initializer_list<int64_t> args) {
    digest = foldCall(digest, id, args);
    static_cast<Host *>(this)->called(id);
  }

  static void emitChar(int32_t ch, SoUser a, SoUser b) { call(a, b, VW_RTN_EMIT_CHAR, {ch}); }
  static void emitCharClass(int32_t ch, int32_t cls, SoUser a, SoUser b) {
    call(a, b, VW_RTN_EMIT_CHAR_CLASS, {ch, cls});
  }
  static void emitSpecial(int32_t code, int32_t one, SoUser a, SoUser b) {
    call(a, b, VW_RTN_EMIT_SPECIAL, {code, one});
  }
  static void setAttribute(int32_t code, int32_t on, SoUser a, SoUser b) {
    call(a, b, VW_RTN_SET_ATTRIBUTE, {code, on});
  }
  static void setAlignment(int32_t code, SoUser a, SoUser b) {
    call(a, b, VW_RTN_SET_ALIGNMENT, {code});
  }
  static void setIndents(int32_t f, int32_t r, int32_t l, SoUser a, SoUser b) {
    call(a, b, VW_RTN_SET_INDENTS, {f, r, l});
  }
  static void beginTabList(SoUser a, SoUser b) { call(a, b, VW_RTN_BEGIN_TAB_LIST, {}); }
  static void endTabList(SoUser a, SoUser b) { call(a, b, VW_RTN_END_TAB_LIST, {}); }
  // A missing stop is checked as one of no fields.
  static void addTabStop(const TabStop *t, SoUser a, SoUser b) {
    if (t == nullptr) {
      call(a, b, VW_RTN_ADD_TAB_STOP, {});
      return;
    }
    call(a, b, VW_RTN_ADD_TAB_STOP,
         {t->type, t->decimalChar, t->leader, t->reserved, t->position});
  }
  static void setMargins(int32_t l, int32_t r, SoUser a, SoUser b) {
    call(a, b, VW_RTN_SET_MARGINS, {l, r});
  }
  static void beginSubdocument(int32_t kind, int32_t variant, SoUser a, SoUser b) {
    call(a, b, VW_RTN_BEGIN_SUBDOCUMENT, {kind, variant});
  }
  static int32_t signalBreak(int32_t code, int32_t zero, SoUser a, SoUser b) {
    Host &h = Host::self(a, b);
    h.check(VW_RTN_SIGNAL_BREAK, {code, zero});
    const int32_t answer = h.answer(code);
    h.fold(VW_RTN_SIGNAL_BREAK, {code, zero, answer});
    return answer;
  }
  static void setSectionKind(int32_t zero, SoUser a, SoUser b) {
    call(a, b, VW_RTN_SET_SECTION_KIND, {zero});
  }
  static void setLineSpacing(int32_t mode, int32_t v, int32_t x, int32_t y, SoUser a, SoUser b) {
    call(a, b, VW_RTN_SET_LINE_SPACING, {mode, v, x, y});
  }
};

}  // namespace m11test
