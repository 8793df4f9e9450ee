// What the benchmarks drive the filter with: a BlockFile over bytes already
// in memory (so no disk is in the timed loop) and a host whose output
// routines only count.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "vs_m11.h"
#include "vs_m11/char_file.h"

namespace m11bench {

struct MemoryFile {
  BlockFile base;  // first, so the filter's BlockFile * is this record
  const uint8_t *data;
  uint32_t size;
  uint32_t position = 0;

  explicit MemoryFile(const std::vector<uint8_t> &bytes)
      : data(bytes.data()), size(static_cast<uint32_t>(bytes.size())) {
    base.ops.close = &closeOp;
    base.ops.read = &readOp;
    base.ops.reserved2 = nullptr;
    base.ops.seek = &seekOp;
    base.ops.tell = &tellOp;
    base.ops.reserved5 = nullptr;
    base.ops.open = &openOp;
  }
  MemoryFile(const MemoryFile &) = delete;
  MemoryFile &operator=(const MemoryFile &) = delete;

  static MemoryFile *of(BlockFile *bf) { return reinterpret_cast<MemoryFile *>(bf); }

  static int32_t closeOp(BlockFile *) { return 0; }
  static int32_t readOp(BlockFile *bf, void *dest, uint32_t want, uint32_t *count) {
    MemoryFile *m = of(bf);
    const uint32_t left = m->position < m->size ? m->size - m->position : 0;
    const uint32_t n = want < left ? want : left;
    std::memcpy(dest, m->data + m->position, n);
    m->position += n;
    *count = n;
    return 0;
  }
  static int32_t seekOp(BlockFile *bf, int32_t origin, int32_t offset) {
    MemoryFile *m = of(bf);
    const uint32_t base = origin == VW_SEEK_END ? m->size : origin == VW_SEEK_CUR ? m->position : 0;
    m->position = base + static_cast<uint32_t>(offset);
    return 0;
  }
  static int32_t tellOp(BlockFile *bf, uint32_t *pos) {
    *pos = of(bf)->position;
    return 0;
  }
  static int32_t openOp(BlockFile **, int32_t, const void *, int32_t) { return 1; }
};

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

namespace counting {

inline Counts &of(SoUser user1) { return *reinterpret_cast<Counts *>(user1); }

inline void emitChar(int32_t, SoUser u1, SoUser) { ++of(u1).chars; }
inline void emitCharClass(int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).classed; }
inline void emitSpecial(int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).specials; }
inline void setAttribute(int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).attributes; }
inline void setAlignment(int32_t, SoUser u1, SoUser) { ++of(u1).paragraph; }
inline void setIndents(int32_t, int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).paragraph; }
inline void beginTabList(SoUser u1, SoUser) { ++of(u1).tabs; }
inline void endTabList(SoUser u1, SoUser) { ++of(u1).tabs; }
inline void addTabStop(const TabStop *, SoUser u1, SoUser) { ++of(u1).tabs; }
inline void setMargins(int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).paragraph; }
inline void beginSubdocument(int32_t, int32_t, SoUser u1, SoUser) { ++of(u1).subdocuments; }
// Like a viewer, stops at each paragraph end (so each VwStreamRead call
// reads one paragraph) and declines every other break.
inline int32_t signalBreak(int32_t code, int32_t, SoUser u1, SoUser) {
  ++of(u1).breaks;
  if (code == VW_BREAK_STOP) ++of(u1).stops;
  if (code == VW_BREAK_END) ++of(u1).ends;
  return code == VW_BREAK_STOP ? 1 : 0;
}
inline void setSectionKind(int32_t, SoUser u1, SoUser) { ++of(u1).sections; }
inline void setLineSpacing(int32_t, int32_t, int32_t, int32_t, SoUser u1, SoUser) {
  ++of(u1).paragraph;
}

template <typename Fn>
void registerRoutine(int32_t id, Fn fn, FilterProc *p) {
  VwSetSoRtn(id, reinterpret_cast<SoRtn>(fn), p);
}

inline void attach(Counts &counts, FilterProc *p) {
  VwSetUser(reinterpret_cast<SoUser>(&counts), 0, p);
  registerRoutine<SoEmitChar>(VW_RTN_EMIT_CHAR, &emitChar, p);
  registerRoutine<SoEmitCharClass>(VW_RTN_EMIT_CHAR_CLASS, &emitCharClass, p);
  registerRoutine<SoEmitSpecial>(VW_RTN_EMIT_SPECIAL, &emitSpecial, p);
  registerRoutine<SoSetAttribute>(VW_RTN_SET_ATTRIBUTE, &setAttribute, p);
  registerRoutine<SoSetAlignment>(VW_RTN_SET_ALIGNMENT, &setAlignment, p);
  registerRoutine<SoSetIndents>(VW_RTN_SET_INDENTS, &setIndents, p);
  registerRoutine<SoBeginTabList>(VW_RTN_BEGIN_TAB_LIST, &beginTabList, p);
  registerRoutine<SoEndTabList>(VW_RTN_END_TAB_LIST, &endTabList, p);
  registerRoutine<SoAddTabStop>(VW_RTN_ADD_TAB_STOP, &addTabStop, p);
  registerRoutine<SoSetMargins>(VW_RTN_SET_MARGINS, &setMargins, p);
  registerRoutine<SoBeginSubdocument>(VW_RTN_BEGIN_SUBDOCUMENT, &beginSubdocument, p);
  registerRoutine<SoSignalBreak>(VW_RTN_SIGNAL_BREAK, &signalBreak, p);
  registerRoutine<SoSetSectionKind>(VW_RTN_SET_SECTION_KIND, &setSectionKind, p);
  registerRoutine<SoSetLineSpacing>(VW_RTN_SET_LINE_SPACING, &setLineSpacing, p);
}

}  // namespace counting

// Decodes the whole document in `bytes` the way a host does, counting the
// calls into `counts`. Returns the stream position at the end.
inline uint32_t decodeAll(const std::vector<uint8_t> &bytes, Counts &counts) {
  MemoryFile file(bytes);
  FilterProc *p = VwAllocProc();
  CharFile *cf = nullptr;
  VwLocalUp(&file.base, &cf, p);
  counting::attach(counts, p);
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
  MemoryFile file(bytes);
  CharFile *cf = VwBlockToChar(&file.base);
  // Loaded afresh for each byte, as the decoder loads its routine slot.
  SoEmitChar volatile emit = &counting::emitChar;
  const auto user1 = reinterpret_cast<SoUser>(&counts);
  for (int32_t c; (c = vs_m11::getByte(cf)) != -1;) emit(c, user1, 0);
  VwCharToBlock(cf);
}

}  // namespace m11bench
