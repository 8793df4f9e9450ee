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

#include "digest_host.h"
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

class CheckingHost : public m11test::DigestHost<CheckingHost> {
 public:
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
  friend class m11test::DigestHost<CheckingHost>;

  static constexpr SoUser kUser2 = static_cast<SoUser>(0xF0221E55u);
  uint64_t pattern_ = 0;
  unsigned patternNext_ = 0;
  const std::vector<int32_t> *replay_ = nullptr;
  std::size_t replayNext_ = 0;

  static CheckingHost &self(SoUser u1, SoUser u2) {
    require(u2 == kUser2, "user2 changed");
    return *reinterpret_cast<CheckingHost *>(u1);
  }

  void called(int) {
    if (moveOnEveryCall != nullptr) {
      moveOnEveryCall->position = static_cast<uint32_t>(digest % (moveOnEveryCall->size() + 7u));
    }
  }

  static bool oneOf(int64_t v, std::initializer_list<int32_t> allowed) {
    for (int32_t a : allowed) {
      if (v == a) return true;
    }
    return false;
  }

  int32_t answer(int32_t) {
    const int32_t answer = nextAnswer();
    given.push_back(answer);
    return answer;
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

  // What vs_m11.h promises of each call's arguments.
  void check(int id, std::initializer_list<int64_t> args) {
    const int64_t *v = args.begin();
    switch (id) {
      case VW_RTN_EMIT_CHAR: require(v[0] >= 1 && v[0] <= 255, "EmitChar out of range", v[0]); break;
      case VW_RTN_EMIT_CHAR_CLASS:
        require(v[0] >= 0 && v[0] <= 255 &&
                    oneOf(v[1], {VW_CLASS_UNKNOWN_COMMAND, VW_CLASS_LITERAL, VW_CLASS_COMMAND}),
                "EmitCharClass", v[0], v[1]);
        break;
      case VW_RTN_EMIT_SPECIAL:
        require(oneOf(v[0], {VW_SPECIAL_TAB, VW_SPECIAL_PAGE_NUMBER, VW_SPECIAL_PAGE_BREAK,
                             VW_SPECIAL_NON_BREAKING_SPACE, VW_SPECIAL_SOFT_HYPHEN,
                             VW_SPECIAL_DATE}) &&
                    v[1] == 1,
                "EmitSpecial", v[0], v[1]);
        break;
      case VW_RTN_SET_ATTRIBUTE:
        require(oneOf(v[0], {VW_ATTR_BOLD, VW_ATTR_UNDERLINE, VW_ATTR_ITALIC,
                             VW_ATTR_STRIKE_THROUGH, VW_ATTR_GRAPHICS_FONT}) &&
                    (v[1] == 0 || v[1] == 1),
                "SetAttribute", v[0], v[1]);
        break;
      case VW_RTN_SET_ALIGNMENT:
        require(oneOf(v[0], {VW_ALIGN_LEFT, VW_ALIGN_CENTRE, VW_ALIGN_JUSTIFY}), "SetAlignment",
                v[0]);
        break;
      case VW_RTN_ADD_TAB_STOP: checkTabStop(args); break;
      case VW_RTN_BEGIN_SUBDOCUMENT:
        require(savedAreaIsHostile ||
                    (v[0] >= VW_SUBDOC_HEADER && v[0] <= VW_SUBDOC_COMMENT &&
                     oneOf(v[1], {VW_NUMBER_NONE, VW_NUMBER_2, VW_NUMBER_1})),
                "BeginSubdocument", v[0], v[1]);
        break;
      case VW_RTN_SIGNAL_BREAK:
        require(oneOf(v[0], {VW_BREAK_STOP, VW_BREAK_END, VW_BREAK_SUBDOC_OPEN,
                             VW_BREAK_SUBDOC_CLOSE}) &&
                    v[1] == 0,
                "SignalBreak", v[0], v[1]);
        break;
      case VW_RTN_SET_SECTION_KIND: require(v[0] == 0, "SetSectionKind", v[0]); break;
      case VW_RTN_SET_LINE_SPACING:
        require(v[0] == 2 && v[2] == 0 && v[3] == 0, "SetLineSpacing", v[0], v[2]);
        break;
      default: break;
    }
  }

  // type, decimal character, leader, reserved, position; none for no stop.
  static void checkTabStop(std::initializer_list<int64_t> args) {
    require(args.size() == 5, "AddTabStop without a stop");
    const int64_t *v = args.begin();
    require(v[0] >= VW_TAB_LEFT && v[0] <= VW_TAB_DECIMAL, "tab type", v[0]);
    require(oneOf(v[2], {' ', '-', '.', '_'}), "tab leader", v[2]);
    require(v[0] == VW_TAB_DECIMAL ? v[1] != 0 : v[1] == 0, "decimal character", v[0], v[1]);
    // At a column of the ruler, at most the last one it keeps.
    constexpr auto kLastPosition =
        static_cast<int64_t>((m11_format::kMaxRulerText - 1) * kTwipsPerColumn);
    require(v[4] % kTwipsPerColumn == 0 && v[4] <= kLastPosition, "tab position", v[4]);
  }
};

}  // namespace m11fuzz
