// What the benchmarks drive the filter with: a BlockFile over bytes already
// in memory (so no disk is in the timed loop) and a host whose output
// routines only count.
#pragma once

#include <cstdint>
#include <vector>

#include "host_routines.h"
#include "plain_file.h"
#include "vs_m11.h"
#include "vs_m11/char_file.h"

namespace m11bench {

// Calls received, by kind. Every routine the filter can call is registered,
// each with the exact type of its ID, so that every call really goes out.
struct Counts {
  uint64_t chars = 0;       // EmitChar
  uint64_t classed = 0;     // EmitCharClass
  uint64_t specials = 0;    // EmitSpecial
  uint64_t attributes = 0;  // SetAttribute
  uint64_t paragraph = 0;   // alignment, indents, margins, line spacing
  uint64_t tabs = 0;        // tab lists and stops
  uint64_t subdocuments = 0;
  uint64_t breaks = 0;
  uint64_t stops = 0;       // SignalBreak 1
  uint64_t ends = 0;        // SignalBreak 2
  uint64_t sections = 0;

  uint64_t total() const {
    return chars + classed + specials + attributes + paragraph + tabs + subdocuments + breaks +
           sections;
  }
};

// The counting routines: each counts its call in the Counts that user1
// points at.
struct CountingHost {
  static Counts &of(SoUser user1) { return *reinterpret_cast<Counts *>(user1); }

  static void emitChar(int32_t, SoUser u1, SoUser) { ++of(u1).chars; }
  static void emitCharClass(int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).classed; }
  static void emitSpecial(int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).specials; }
  static void setAttribute(int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).attributes; }
  static void setAlignment(int32_t, SoUser u1, SoUser) { ++of(u1).paragraph; }
  static void setIndents(int32_t, int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).paragraph; }
  static void beginTabList(SoUser u1, SoUser) { ++of(u1).tabs; }
  static void endTabList(SoUser u1, SoUser) { ++of(u1).tabs; }
  static void addTabStop(const TabStop *, SoUser u1, SoUser) { ++of(u1).tabs; }
  static void setMargins(int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).paragraph; }
  static void beginSubdocument(int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).subdocuments; }
  // Like a viewer, stops at each paragraph end (so each VwStreamRead call
  // reads one paragraph) and declines every other break.
  static int32_t signalBreak(int32_t code, int32_t, SoUser u1, SoUser) {
    ++of(u1).breaks;
    if (code == VW_BREAK_STOP) ++of(u1).stops;
    if (code == VW_BREAK_END) ++of(u1).ends;
    return code == VW_BREAK_STOP ? 1 : 0;
  }
  static void setSectionKind(int32_t, SoUser u1, SoUser) { ++of(u1).sections; }
  static void setLineSpacing(int32_t, int32_t, int32_t, int32_t, SoUser u1, SoUser) {
    ++of(u1).paragraph;
  }

  static void attach(Counts &counts, FilterProc *p) {
    VwSetUser(reinterpret_cast<SoUser>(&counts), 0, p);
    m11test::registerRoutines<CountingHost>(p);
  }
};

// Decodes the whole document in `bytes` the way a host does, counting the
// calls into `counts`. Returns the stream position at the end.
inline uint32_t decodeAll(const std::vector<uint8_t> &bytes, Counts &counts) {
  m11test::PlainFile file(bytes);
  FilterProc *p = VwAllocProc();
  CharFile *cf = nullptr;
  VwLocalUp(file.bf(), &cf, p);
  CountingHost::attach(counts, p);
  StreamFileInfo info;
  VwStreamOpen(cf, 0, nullptr, &info, p);
  VwStreamSection(nullptr, p);
  while (VwStreamRead(cf, p) != -1) {
  }
  uint32_t end = 0;
  VwStreamTell(cf, &end);
  BlockFile *bf = nullptr;
  VwLocalDown(cf, &bf, nullptr);
  VwFreeProc(p);
  return end;
}

// The floor: every byte of the document through the CharFile's get-byte
// step, with one indirect EmitChar-typed call per byte and nothing else;
// what no decoder can beat by much, since it must touch every byte and
// hand most of them to the host.
inline void readFloor(const std::vector<uint8_t> &bytes, Counts &counts) {
  m11test::PlainFile file(bytes);
  CharFile *cf = VwBlockToChar(file.bf());
  // Loaded afresh for each byte, as the decoder loads its routine slot.
  SoEmitChar volatile emit = &CountingHost::emitChar;
  const auto user1 = reinterpret_cast<SoUser>(&counts);
  for (int32_t c; (c = vs_m11::getByte(cf)) != -1;) emit(c, user1, 0);
  VwCharToBlock(cf);
}

}  // namespace m11bench
