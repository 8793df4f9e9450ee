// What every C++ test host shares: registering its output routines, and
// folding the calls it receives into one digest.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "vs_m11.h"

namespace m11test {

// A routine cast for its slot; Fn names the exact type of the routine ID,
// so a routine of another type does not compile.
template <typename Fn>
SoRtn routine(Fn fn) {
  return reinterpret_cast<SoRtn>(fn);
}

struct RoutineRegistration {
  int32_t id;
  SoRtn rtn;
};

// Every routine the filter calls, from the static members of Host named
// after them, in one fixed order: a fuzz input leaves routines out by their
// place in it.
template <typename Host>
std::array<RoutineRegistration, 14> routinesOf() {
  return {{
      {VW_RTN_EMIT_CHAR, routine<SoEmitChar>(&Host::emitChar)},
      {VW_RTN_EMIT_CHAR_CLASS, routine<SoEmitCharClass>(&Host::emitCharClass)},
      {VW_RTN_EMIT_SPECIAL, routine<SoEmitSpecial>(&Host::emitSpecial)},
      {VW_RTN_SET_ATTRIBUTE, routine<SoSetAttribute>(&Host::setAttribute)},
      {VW_RTN_SET_ALIGNMENT, routine<SoSetAlignment>(&Host::setAlignment)},
      {VW_RTN_SET_INDENTS, routine<SoSetIndents>(&Host::setIndents)},
      {VW_RTN_BEGIN_TAB_LIST, routine<SoBeginTabList>(&Host::beginTabList)},
      {VW_RTN_END_TAB_LIST, routine<SoEndTabList>(&Host::endTabList)},
      {VW_RTN_ADD_TAB_STOP, routine<SoAddTabStop>(&Host::addTabStop)},
      {VW_RTN_SET_MARGINS, routine<SoSetMargins>(&Host::setMargins)},
      {VW_RTN_BEGIN_SUBDOCUMENT, routine<SoBeginSubdocument>(&Host::beginSubdocument)},
      {VW_RTN_SIGNAL_BREAK, routine<SoSignalBreak>(&Host::signalBreak)},
      {VW_RTN_SET_SECTION_KIND, routine<SoSetSectionKind>(&Host::setSectionKind)},
      {VW_RTN_SET_LINE_SPACING, routine<SoSetLineSpacing>(&Host::setLineSpacing)},
  }};
}

// Registers Host's routines with p, except routine k of routinesOf where
// bit k of leaveOut is set.
template <typename Host>
void registerRoutines(FilterProc *p, uint32_t leaveOut = 0) {
  const auto all = routinesOf<Host>();
  for (unsigned k = 0; k < all.size(); ++k) {
    if ((leaveOut >> k & 1u) == 0) VwSetSoRtn(all[k].id, all[k].rtn, p);
  }
}

// A digest of output calls: FNV-1a over each call's routine ID and its
// arguments, eight bytes each, low byte first.
inline constexpr uint64_t kDigestStart = 1469598103934665603ull;

inline uint64_t foldCall(uint64_t digest, int id, std::initializer_list<int64_t> args) {
  auto mix = [&digest](int64_t v) {
    for (int i = 0; i < 8; ++i) {
      digest ^= static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
      digest *= 1099511628211ull;
    }
  };
  mix(id);
  for (int64_t v : args) mix(v);
  return digest;
}

}  // namespace m11test
