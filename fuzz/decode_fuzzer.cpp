// Fuzz target for volume: the whole input is a document, decoded once from
// memory in one read, with output routines that only count. Nothing is replayed
// and nothing is compared, so that a core runs thousands of inputs a
// second; the document target does the replay checks, the view targets
// check the views.
//
// Beyond the sanitizers it checks that the document ends: VwStreamRead
// reports the end within a number of reads bounded by the input's size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vs_m11.h"

namespace {

// The input as a BlockFile: reads, seeks and tells over the bytes. The
// filter refills once for every byte that a damaged record lacks, so these
// run far more often than the decoder's own code; they are left out of the
// coverage instrumentation, which guides nothing here.
#define M11FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))

struct MemoryBlockFile {
  BlockFile base;
  const uint8_t *data;
  uint32_t size;
  uint32_t position;
};

M11FUZZ_UNTRACED MemoryBlockFile &memoryFile(BlockFile *bf) {
  return *reinterpret_cast<MemoryBlockFile *>(bf);
}

M11FUZZ_UNTRACED int32_t readBytes(BlockFile *bf, void *dest, uint32_t size, uint32_t *count) {
  MemoryBlockFile &f = memoryFile(bf);
  const uint32_t left = f.position < f.size ? f.size - f.position : 0;
  const uint32_t n = size < left ? size : left;
  if (n > 0) std::memcpy(dest, f.data + f.position, n);
  f.position += n;
  *count = n;
  return 0;
}

M11FUZZ_UNTRACED int32_t seekTo(BlockFile *bf, int32_t origin, int32_t offset) {
  MemoryBlockFile &f = memoryFile(bf);
  int64_t target = 0;
  switch (origin) {
    case VW_SEEK_SET: target = static_cast<uint32_t>(offset); break;
    case VW_SEEK_CUR: target = int64_t{f.position} + offset; break;
    case VW_SEEK_END: target = int64_t{f.size} + offset; break;
    default: return -1;
  }
  if (target < 0 || target > UINT32_MAX) return -1;
  f.position = static_cast<uint32_t>(target);
  return 0;
}

M11FUZZ_UNTRACED int32_t tellPosition(BlockFile *bf, uint32_t *pos) {
  *pos = memoryFile(bf).position;
  return 0;
}

int32_t closeNothing(BlockFile *) { return 0; }

int32_t refuseOpen(BlockFile **out, int32_t, const void *, int32_t) {
  *out = nullptr;
  return -1;
}

// What the routines count; user1 points to it.
struct Counts {
  uint64_t calls = 0;
};

Counts &countsOf(SoUser u1) { return *reinterpret_cast<Counts *>(u1); }

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

void onChar(int32_t ch, SoUser u1, SoUser) {
  if (ch < 0 || ch > 255) fail("EmitChar outside 0-255");
  ++countsOf(u1).calls;
}
void onCharClass(int32_t ch, int32_t, SoUser u1, SoUser) {
  if (ch < 0 || ch > 255) fail("EmitCharClass outside 0-255");
  ++countsOf(u1).calls;
}
void onTwo(int32_t, int32_t, SoUser u1, SoUser) { ++countsOf(u1).calls; }
void onOne(int32_t, SoUser u1, SoUser) { ++countsOf(u1).calls; }
void onThree(int32_t, int32_t, int32_t, SoUser u1, SoUser) { ++countsOf(u1).calls; }
void onNone(SoUser u1, SoUser) { ++countsOf(u1).calls; }
void onTabStop(const TabStop *stop, SoUser u1, SoUser) {
  if (stop == nullptr) fail("AddTabStop without a stop");
  ++countsOf(u1).calls;
}
void onFour(int32_t, int32_t, int32_t, int32_t, SoUser u1, SoUser) { ++countsOf(u1).calls; }
// A converter's answers: go on through every break, so that the whole
// document is one read (a viewer's stop at every paragraph end refills the
// filter's buffer on every read, which costs more than the decoding).
int32_t onBreak(int32_t, int32_t, SoUser u1, SoUser) {
  ++countsOf(u1).calls;
  return 0;
}

template <typename Routine>
void registerRoutine(FilterProc *p, int32_t id, Routine routine) {
  VwSetSoRtn(id, reinterpret_cast<SoRtn>(routine), p);
}

void registerCounters(FilterProc *p) {
  registerRoutine<SoEmitChar>(p, VW_RTN_EMIT_CHAR, onChar);
  registerRoutine<SoEmitCharClass>(p, VW_RTN_EMIT_CHAR_CLASS, onCharClass);
  registerRoutine<SoEmitSpecial>(p, VW_RTN_EMIT_SPECIAL, onTwo);
  registerRoutine<SoSetAttribute>(p, VW_RTN_SET_ATTRIBUTE, onTwo);
  registerRoutine<SoSetAlignment>(p, VW_RTN_SET_ALIGNMENT, onOne);
  registerRoutine<SoSetIndents>(p, VW_RTN_SET_INDENTS, onThree);
  registerRoutine<SoBeginTabList>(p, VW_RTN_BEGIN_TAB_LIST, onNone);
  registerRoutine<SoEndTabList>(p, VW_RTN_END_TAB_LIST, onNone);
  registerRoutine<SoAddTabStop>(p, VW_RTN_ADD_TAB_STOP, onTabStop);
  registerRoutine<SoSetMargins>(p, VW_RTN_SET_MARGINS, onTwo);
  registerRoutine<SoBeginSubdocument>(p, VW_RTN_BEGIN_SUBDOCUMENT, onTwo);
  registerRoutine<SoSignalBreak>(p, VW_RTN_SIGNAL_BREAK, onBreak);
  registerRoutine<SoSetSectionKind>(p, VW_RTN_SET_SECTION_KIND, onOne);
  registerRoutine<SoSetLineSpacing>(p, VW_RTN_SET_LINE_SPACING, onFour);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > UINT32_MAX) return -1;
  MemoryBlockFile file{{}, data, static_cast<uint32_t>(size), 0};
  file.base.ops.close = closeNothing;
  file.base.ops.read = readBytes;
  file.base.ops.seek = seekTo;
  file.base.ops.tell = tellPosition;
  file.base.ops.open = refuseOpen;

  FilterProc *p = VwAllocProc();
  if (p == nullptr) fail("VwAllocProc");
  CharFile *cf = nullptr;
  VwLocalUp(&file.base, &cf, p);
  if (cf == nullptr) fail("VwLocalUp");
  registerCounters(p);
  Counts counts;
  VwSetUser(reinterpret_cast<SoUser>(&counts), 0, p);
  StreamFileInfo info{};
  VwStreamOpen(cf, 0, nullptr, &info, p);
  VwStreamSection(nullptr, p);
  const uint64_t maxReads = uint64_t{size} + 2;
  uint64_t reads = 0;
  while (VwStreamRead(cf, p) != -1) {
    if (++reads > maxReads) fail("the document does not end");
  }
  BlockFile *returned = nullptr;
  VwLocalDown(cf, &returned, nullptr);
  VwFreeProc(p);
  return 0;
}
