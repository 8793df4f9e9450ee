// Every output routine a host registers, with its ID, in one fixed order:
// the one list that m11view's stream driver and the C++ test, fuzz and
// bench hosts register from.
#pragma once

#include <array>
#include <cstdint>

#include "vs_m11.h"

namespace m11view {

struct RoutineRegistration {
  int32_t id;
  SoRtn rtn;
};

inline constexpr std::size_t kRoutineCount = 14;
using RoutineTable = std::array<RoutineRegistration, kRoutineCount>;

// A routine cast for its slot from the exact type of its routine ID, so a
// routine of another type does not compile; the filter converts the slot
// back to that type before calling it.
template <typename Fn>
SoRtn routine(Fn fn) {
  return reinterpret_cast<SoRtn>(fn);
}

// The routines of Host, static members named after them. A host that
// declares them private befriends this function.
template <typename Host>
RoutineTable routinesOf() {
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

}  // namespace m11view
