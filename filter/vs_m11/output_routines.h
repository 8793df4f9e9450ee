// Typed calls of the host's output routines. Each slot is cast back to the
// exact type of its routine ID; a slot still holding SODummy is never called
// (its type differs from every routine's), and a SignalBreak there counts as
// the answer 0.
#pragma once

#include <cstdint>

#include "filter_proc.h"

namespace vs_m11 {

constexpr unsigned slotOf(int id) { return static_cast<unsigned>(VW_ROUTINE_SLOT(id)); }
static_assert(slotOf(1) == 0 && slotOf(13) == 12 && slotOf(15) == 13 && slotOf(16) == 14 &&
              slotOf(14) == 15 && slotOf(17) == 16 && slotOf(65) == 64);

inline SoRtn dummyRoutine() { return reinterpret_cast<SoRtn>(&SODummy); }

// Empties the routine table of p: every slot back to SODummy.
inline void resetRoutineTable(FilterProc &p) {
  for (SoRtn &slot : p.routines) slot = dummyRoutine();
  ++p.routineChanges;
}

// Registers rtn for routine `id` (1 to 65); a null routine is SODummy.
inline void setRoutine(FilterProc &p, int id, SoRtn rtn) {
  p.routines[slotOf(id)] = rtn != nullptr ? rtn : dummyRoutine();
  ++p.routineChanges;
}

// Calls routine `id` of type Fn with args, then user1 and user2. Returns
// false (and calls nothing) when the slot holds SODummy.
template <typename Fn, int Id, typename... Args>
inline bool callRoutine(const FilterProc &p, Args... args) {
  const SoRtn rtn = p.routines[slotOf(Id)];
  if (rtn == dummyRoutine()) return false;
  reinterpret_cast<Fn>(rtn)(args..., p.user1, p.user2);
  return true;
}

inline void emitChar(const FilterProc &p, int32_t ch) {
  callRoutine<SoEmitChar, VW_RTN_EMIT_CHAR>(p, ch);
}
inline void emitCharClass(const FilterProc &p, int32_t ch, int32_t cls) {
  callRoutine<SoEmitCharClass, VW_RTN_EMIT_CHAR_CLASS>(p, ch, cls);
}
inline void emitSpecial(const FilterProc &p, int32_t code) {
  callRoutine<SoEmitSpecial, VW_RTN_EMIT_SPECIAL>(p, code, int32_t{1});
}
inline void setAttribute(const FilterProc &p, int32_t code, int32_t on) {
  callRoutine<SoSetAttribute, VW_RTN_SET_ATTRIBUTE>(p, code, on);
}
inline void setAlignment(const FilterProc &p, int32_t code) {
  callRoutine<SoSetAlignment, VW_RTN_SET_ALIGNMENT>(p, code);
}
inline void setIndents(const FilterProc &p, uint32_t first, uint32_t right, uint32_t left) {
  callRoutine<SoSetIndents, VW_RTN_SET_INDENTS>(p, static_cast<int32_t>(first),
                                                static_cast<int32_t>(right),
                                                static_cast<int32_t>(left));
}
inline void beginTabList(const FilterProc &p) {
  callRoutine<SoBeginTabList, VW_RTN_BEGIN_TAB_LIST>(p);
}
inline void endTabList(const FilterProc &p) { callRoutine<SoEndTabList, VW_RTN_END_TAB_LIST>(p); }
inline void addTabStop(const FilterProc &p, const TabStop *stop) {
  callRoutine<SoAddTabStop, VW_RTN_ADD_TAB_STOP>(p, stop);
}
inline void setMargins(const FilterProc &p, uint32_t left, uint32_t right) {
  callRoutine<SoSetMargins, VW_RTN_SET_MARGINS>(p, static_cast<int32_t>(left),
                                                static_cast<int32_t>(right));
}
inline void beginSubdocument(const FilterProc &p, int32_t kind, int32_t variant) {
  callRoutine<SoBeginSubdocument, VW_RTN_BEGIN_SUBDOCUMENT>(p, kind, variant);
}
inline void setSectionKind(const FilterProc &p) {
  callRoutine<SoSetSectionKind, VW_RTN_SET_SECTION_KIND>(p, int32_t{0});
}
inline void setLineSpacing(const FilterProc &p, uint32_t value) {
  callRoutine<SoSetLineSpacing, VW_RTN_SET_LINE_SPACING>(p, int32_t{2}, static_cast<int32_t>(value),
                                                         int32_t{0}, int32_t{0});
}

// What a run of characters holds of the host's: EmitChar and the change
// count it was read at. A slot holding SODummy binds a routine of the
// filter's own that does nothing, so that the run needs no test of its own
// for it and still calls nothing of the host's (callgrind, against a test
// for a null routine at each character: 13% fewer instructions on prose,
// 8% on escapes, 6% on commands, 11% on office).
struct BoundEmitChar {
  SoEmitChar rtn;
  uint32_t changes;
};

inline void emitNothing(int32_t, SoUser, SoUser) {}

inline BoundEmitChar bindEmitChar(const FilterProc &p) {
  const SoRtn rtn = p.routines[slotOf(VW_RTN_EMIT_CHAR)];
  return {rtn == dummyRoutine() ? &emitNothing : reinterpret_cast<SoEmitChar>(rtn),
          p.routineChanges};
}

// Out of line: the change a run meets at most once in a while. Its result
// being opaque, the run keeps the count it holds in its register rather
// than moving in the one it has just compared, for every character
// (callgrind, against the same read inline: 7% fewer instructions on
// prose, 4% on escapes, 3% on commands, 6% on office).
[[gnu::noinline, gnu::cold]] inline BoundEmitChar rebindEmitChar(const FilterProc &p) {
  return bindEmitChar(p);
}

// EmitChar bound for a run of characters: the slot is read and tested for
// SODummy once, not for every character. Since the host may register
// another EmitChar at any time, from inside its own EmitChar too, each call
// is followed by a look at p.routineChanges, and a change reads the slot
// again before the next character. That look follows only its own calls:
// a run holding one calls no other routine between its characters. The
// user words are read for every call, as by every other routine: held in
// registers too, they leave none for the run's own values (callgrind: 8%
// more instructions on prose, 6% on escapes, 4% on commands, 7% on office).
class RunEmitChar {
 public:
  explicit RunEmitChar(const FilterProc &p) : p_(p), bound_(bindEmitChar(p)) {}

  // As emitChar(p, ch), with the routine the run holds.
  void operator()(int32_t ch) {
    bound_.rtn(ch, p_.user1, p_.user2);
    if (p_.routineChanges != bound_.changes) [[unlikely]] bound_ = rebindEmitChar(p_);
  }

 private:
  const FilterProc &p_;
  BoundEmitChar bound_;
};

// SignalBreak(code, 0): the host's answer, or 0 when no routine is registered.
inline int32_t signalBreak(const FilterProc &p, int32_t code) {
  const SoRtn rtn = p.routines[slotOf(VW_RTN_SIGNAL_BREAK)];
  if (rtn == dummyRoutine()) return 0;
  return reinterpret_cast<SoSignalBreak>(rtn)(code, int32_t{0}, p.user1, p.user2);
}

}  // namespace vs_m11
