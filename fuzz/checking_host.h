// The fuzz targets' host: it registers the output routines it is told to,
// checks every call against what vs_m11.h promises a host (argument ranges,
// user words, a readable TabStop), folds the calls into a digest, and
// answers SignalBreak either from a cycled pattern or, when a stretch of
// decoding is replayed, from the answers given the first time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "host_routines.h"
#include "m11_format.h"
#include "scripted_file.h"
#include "vs_m11.h"

namespace m11fuzz {

using m11_format::kTwipsPerColumn;

// A broken promise: report it and end the run, so that libFuzzer keeps the
// input as a crash.
[[noreturn]] inline void fail(const char *what, long a = 0, long b = 0) {
  std::fprintf(stderr, "vs_m11 fuzz check failed: %s (%ld, %ld)\n", what, a, b);
  std::abort();
}

inline void require(bool ok, const char *what, long a = 0, long b = 0) {
  if (!ok) fail(what, a, b);
}

class CheckingHost {
 public:
  uint64_t digest = 0;
  std::vector<int32_t> given;  // answers given since the last startCall()
  bool savedAreaIsHostile = false;  // subdocument numbers may then be anything
  ScriptedFile *moveOnEveryCall = nullptr;  // a host that moves its file as it goes

  // Answers 2 bits each, cycled: 0 -> 0, 1 and 2 -> 1 (stop), 3 -> 2.
  void setPattern(uint64_t bits) { pattern_ = bits; }

  void startCall() {
    digest = m11test::kDigestStart;
    given.clear();
    replay_ = nullptr;
  }
  void startReplay(const std::vector<int32_t> &answers) {
    startCall();
    replay_ = &answers;
    replayNext_ = 0;
  }

  // Routine k of m11test::routinesOf is registered unless bit k of
  // `leaveOut` is set.
  void attach(FilterProc *p, uint16_t leaveOut) {
    VwSetUser(reinterpret_cast<SoUser>(this), kUser2, p);
    m11test::registerRoutines<CheckingHost>(p, leaveOut);
  }

 private:
  friend m11view::RoutineTable m11view::routinesOf<CheckingHost>();

  static constexpr SoUser kUser2 = static_cast<SoUser>(0xF0221E55u);
  uint64_t pattern_ = 0;
  unsigned patternNext_ = 0;
  const std::vector<int32_t> *replay_ = nullptr;
  std::size_t replayNext_ = 0;

  static CheckingHost &self(SoUser u1, SoUser u2) {
    require(u2 == kUser2, "user2 changed");
    return *reinterpret_cast<CheckingHost *>(u1);
  }

  void fold(int id, std::initializer_list<int64_t> args) {
    digest = m11test::foldCall(digest, id, args);
    if (moveOnEveryCall != nullptr) {
      moveOnEveryCall->position = static_cast<uint32_t>(digest % (moveOnEveryCall->size() + 7u));
    }
  }

  static bool oneOf(int32_t v, std::initializer_list<int32_t> allowed) {
    for (int32_t a : allowed) {
      if (v == a) return true;
    }
    return false;
  }

  int32_t nextAnswer() {
    if (replay_ != nullptr) {
      require(replayNext_ < replay_->size(), "replayed call asks more breaks than the first time");
      return (*replay_)[replayNext_++];
    }
    static constexpr int32_t kAnswerOf[4] = {0, 1, 1, 2};
    const int32_t answer = kAnswerOf[pattern_ >> (2 * (patternNext_ % 32)) & 3u];
    ++patternNext_;
    return answer;
  }

  static void emitChar(int32_t ch, SoUser a, SoUser b) {
    require(ch >= 1 && ch <= 255, "EmitChar out of range", ch);
    self(a, b).fold(VW_RTN_EMIT_CHAR, {ch});
  }
  static void emitCharClass(int32_t ch, int32_t cls, SoUser a, SoUser b) {
    require(ch >= 0 && ch <= 255 &&
                oneOf(cls, {VW_CLASS_UNKNOWN_COMMAND, VW_CLASS_LITERAL, VW_CLASS_COMMAND}),
            "EmitCharClass", ch, cls);
    self(a, b).fold(VW_RTN_EMIT_CHAR_CLASS, {ch, cls});
  }
  static void emitSpecial(int32_t code, int32_t one, SoUser a, SoUser b) {
    require(oneOf(code, {VW_SPECIAL_TAB, VW_SPECIAL_PAGE_NUMBER, VW_SPECIAL_PAGE_BREAK,
                          VW_SPECIAL_NON_BREAKING_SPACE, VW_SPECIAL_SOFT_HYPHEN,
                          VW_SPECIAL_DATE}) &&
                one == 1,
            "EmitSpecial", code, one);
    self(a, b).fold(VW_RTN_EMIT_SPECIAL, {code, one});
  }
  static void setAttribute(int32_t code, int32_t on, SoUser a, SoUser b) {
    require(oneOf(code, {VW_ATTR_BOLD, VW_ATTR_UNDERLINE, VW_ATTR_ITALIC, VW_ATTR_STRIKE_THROUGH,
                          VW_ATTR_GRAPHICS_FONT}) &&
                (on == 0 || on == 1),
            "SetAttribute", code, on);
    self(a, b).fold(VW_RTN_SET_ATTRIBUTE, {code, on});
  }
  static void setAlignment(int32_t code, SoUser a, SoUser b) {
    require(oneOf(code, {VW_ALIGN_LEFT, VW_ALIGN_CENTRE, VW_ALIGN_JUSTIFY}), "SetAlignment", code);
    self(a, b).fold(VW_RTN_SET_ALIGNMENT, {code});
  }
  static void setIndents(int32_t f, int32_t r, int32_t l, SoUser a, SoUser b) {
    self(a, b).fold(VW_RTN_SET_INDENTS, {f, r, l});
  }
  static void beginTabList(SoUser a, SoUser b) { self(a, b).fold(VW_RTN_BEGIN_TAB_LIST, {}); }
  static void endTabList(SoUser a, SoUser b) { self(a, b).fold(VW_RTN_END_TAB_LIST, {}); }
  static void addTabStop(const TabStop *t, SoUser a, SoUser b) {
    require(t != nullptr, "AddTabStop without a stop");
    require(t->type >= VW_TAB_LEFT && t->type <= VW_TAB_DECIMAL, "tab type", t->type);
    require(oneOf(t->leader, {' ', '-', '.', '_'}), "tab leader", t->leader);
    require(t->type == VW_TAB_DECIMAL ? t->decimalChar != 0 : t->decimalChar == 0,
            "decimal character", t->type, t->decimalChar);
    // At a column of the ruler, at most the last one it keeps.
    require(t->position % kTwipsPerColumn == 0 &&
                t->position <= (m11_format::kMaxRulerText - 1) * kTwipsPerColumn,
            "tab position", t->position);
    self(a, b).fold(VW_RTN_ADD_TAB_STOP, {t->type, t->decimalChar, t->leader, t->position});
  }
  static void setMargins(int32_t l, int32_t r, SoUser a, SoUser b) {
    self(a, b).fold(VW_RTN_SET_MARGINS, {l, r});
  }
  static void beginSubdocument(int32_t kind, int32_t variant, SoUser a, SoUser b) {
    CheckingHost &h = self(a, b);
    require(h.savedAreaIsHostile ||
                (kind >= VW_SUBDOC_HEADER && kind <= VW_SUBDOC_COMMENT &&
                 oneOf(variant, {VW_NUMBER_NONE, VW_NUMBER_2, VW_NUMBER_1})),
            "BeginSubdocument", kind, variant);
    h.fold(VW_RTN_BEGIN_SUBDOCUMENT, {kind, variant});
  }
  static int32_t signalBreak(int32_t code, int32_t zero, SoUser a, SoUser b) {
    CheckingHost &h = self(a, b);
    require(oneOf(code, {VW_BREAK_STOP, VW_BREAK_END, VW_BREAK_SUBDOC_OPEN,
                          VW_BREAK_SUBDOC_CLOSE}) &&
                zero == 0,
            "SignalBreak", code, zero);
    const int32_t answer = h.nextAnswer();
    h.given.push_back(answer);
    h.fold(VW_RTN_SIGNAL_BREAK, {code, answer});
    return answer;
  }
  static void setSectionKind(int32_t zero, SoUser a, SoUser b) {
    require(zero == 0, "SetSectionKind", zero);
    self(a, b).fold(VW_RTN_SET_SECTION_KIND, {zero});
  }
  static void setLineSpacing(int32_t mode, int32_t v, int32_t x, int32_t y, SoUser a, SoUser b) {
    require(mode == 2 && x == 0 && y == 0, "SetLineSpacing", mode, x);
    self(a, b).fold(VW_RTN_SET_LINE_SPACING, {mode, v});
  }
};

}  // namespace m11fuzz
