// What every C++ test host shares: registering its output routines, and
// folding the calls it receives into one digest.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "output_routine_list.h"
#include "vs_m11.h"

namespace m11test {

using m11view::kRoutineCount;
using m11view::RoutineRegistration;
using m11view::RoutineTable;
using m11view::routine;
// Every routine the filter calls, from the static members of Host named
// after them, in one fixed order: a fuzz input leaves routines out by their
// place in it.
using m11view::routinesOf;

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
