// A host and a file that allocate nothing while the filter decodes, so the
// allocation test can count the filter's own allocations, and so that the
// exhaustive truncation runs stay fast. The host folds every output call
// into one digest instead of recording it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "digest_host.h"
#include "host_routines.h"
#include "plain_file.h"
#include "vs_m11.h"

namespace m11hard {

using m11test::PlainFile;

// Registers every output routine the filter calls. Answers SignalBreak
// from a fixed pattern, cycled (an empty pattern answers 0), and can move
// a PlainFile to a new place at every output call.
class LeanHost : public m11test::DigestHost<LeanHost> {
 public:
  uint64_t calls = 0;
  int32_t lastBreak = 0;   // code of the last SignalBreak
  int lastRoutine = 0;     // routine ID of the last output call
  uint64_t endBreaks = 0;  // SignalBreak(2) calls
  int badUserWords = 0;
  PlainFile *moveOnEveryCall = nullptr;

  void setAnswers(const int32_t *pattern, std::size_t length) {
    answers_ = pattern;
    answerCount_ = length;
    nextAnswer_ = 0;
  }

  void reset() {
    digest = m11test::kDigestStart;
    calls = 0;
    lastBreak = 0;
    lastRoutine = 0;
    endBreaks = 0;
  }

  void attach(FilterProc *p) {
    VwSetUser(reinterpret_cast<SoUser>(this), kUser2, p);
    m11test::registerRoutines<LeanHost>(p);
  }

 private:
  friend class m11test::DigestHost<LeanHost>;

  static constexpr SoUser kUser2 = static_cast<SoUser>(0x5EED5EEDu);
  const int32_t *answers_ = nullptr;
  std::size_t answerCount_ = 0;
  std::size_t nextAnswer_ = 0;

  static LeanHost &self(SoUser u1, SoUser u2) {
    LeanHost &h = *reinterpret_cast<LeanHost *>(u1);
    if (u2 != kUser2) h.badUserWords++;
    return h;
  }

  // Any call goes: the hostile host tests see what the filter does.
  void check(int, std::initializer_list<int64_t>) {}

  int32_t answer(int32_t code) {
    int32_t answer = 0;
    if (answerCount_ > 0) answer = answers_[nextAnswer_++ % answerCount_];
    lastBreak = code;
    if (code == VW_BREAK_END) endBreaks++;
    return answer;
  }

  void called(int id) {
    ++calls;
    lastRoutine = id;
    if (moveOnEveryCall != nullptr) {
      moveOnEveryCall->position = static_cast<uint32_t>(calls * 7919u) % (moveOnEveryCall->size + 1);
    }
  }
};

// One document decoded from open to the end: LocalUp, open, section, reads
// until -1 (at most `maxReads`), LocalDown. Returns the number of
// VwStreamRead calls, or -1 when the limit was reached first.
inline long decodeAll(PlainFile &file, LeanHost &host, long maxReads) {
  FilterProc *p = VwAllocProc();
  CharFile *cf = nullptr;
  VwLocalUp(file.bf(), &cf, p);
  host.attach(p);
  StreamFileInfo info;
  VwStreamOpen(cf, 0, nullptr, &info, p);
  VwStreamSection(nullptr, p);
  long reads = 0;
  int32_t result = 0;
  while (result != -1 && reads < maxReads) {
    result = VwStreamRead(cf, p);
    ++reads;
  }
  BlockFile *back = nullptr;
  VwLocalDown(cf, &back, nullptr);
  VwFreeProc(p);
  return result == -1 ? reads : -1;
}

}  // namespace m11hard
