// The filter frame, driven through the C interface as a host drives it:
// the EntryTable, the
// information requests, the identity record, the do-nothing entry points,
// the FilterProc's routine table and user words, and the save area.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "m11_document.h"
#include "memory_block_file.h"
#include "recording_host.h"
#include "trace_text.h"

namespace {

using m11doc::Document;
using m11doc::esc;
using m11test::MemoryBlockFile;
using m11test::RecordingHost;
using Trace = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Documents
// ---------------------------------------------------------------------------

// An escape sequence whose follow code 'A' asks to stop.
std::string stopRequest() { return esc(129, 4) + "A"; }

// A document that makes the filter call every routine it ever calls
// characters, a command (class 7 text), a special code, an
// attribute, two rulers (alignment, margins, indents, line spacing, tabs), a
// subdocument opened and closed, and stop requests.
std::vector<uint8_t> richDocument() {
  Document d("10");
  d.ruler("..10L.....T");
  d.text("a" + esc(129, 1) + "b" + esc(129, 4) + "*" + "<BH=1>c" + stopRequest());
  d.text("d");
  d.ruler("..20..L..B....T...R");
  d.text("<EH=1>e" + stopRequest());
  d.text("f");
  return d.bytes();
}

// The names of the routines the filter calls, which the rich document must reach.
const std::vector<std::string> kCalledRoutines = {
    "EmitChar",     "EmitCharClass", "EmitSpecial", "SetAttribute",     "SetAlignment",
    "SetIndents",   "BeginTabList",  "EndTabList",  "AddTabStop",       "SetMargins",
    "BeginSubdocument", "SignalBreak", "SetSectionKind", "SetLineSpacing"};

bool traceHas(const Trace &t, const std::string &routine) {
  for (const auto &line : t) {
    if (line == routine || line.rfind(routine + " ", 0) == 0) return true;
  }
  return false;
}

Trace without(const Trace &t, const std::string &routine) {
  Trace out;
  for (const auto &line : t) {
    if (!(line == routine || line.rfind(routine + " ", 0) == 0)) out.push_back(line);
  }
  return out;
}

// ---------------------------------------------------------------------------
// A host of this file's own: typed routines for the 14 IDs that the filter
// calls, each recording one trace line (same format as RecordingHost) and
// checking that both pointer-sized user words arrive whole. The words are
// the probe's address with the top bit flipped in two different ways, so a
// truncated, swapped or stale word is caught.
// ---------------------------------------------------------------------------

constexpr SoUser kTopBit = SoUser(1) << (sizeof(SoUser) * 8 - 1);
constexpr SoUser kTag1 = kTopBit | SoUser(0x5A);
constexpr SoUser kTag2 = kTopBit | SoUser(0xA5) << 8;

struct Probe {
  Trace calls;
  std::deque<int32_t> answers;  // to successive SignalBreak calls; 0 after the last
  int badUserWords = 0;

  SoUser word1() const { return kTag1 ^ reinterpret_cast<SoUser>(this); }
  SoUser word2() const { return kTag2 ^ reinterpret_cast<SoUser>(this); }

  void setUser(FilterProc *p) const { VwSetUser(word1(), word2(), p); }

  static Probe *of(SoUser u1, SoUser u2) {
    auto *probe = reinterpret_cast<Probe *>(u1 ^ kTag1);
    if ((u2 ^ kTag2) != (u1 ^ kTag1)) probe->badUserWords++;
    return probe;
  }
  m11view::TraceLines<m11test::TraceText> trace() { return text.into(calls); }

  static void emitChar(int32_t c, SoUser a, SoUser b) { of(a, b)->trace().emitChar(c); }
  static void emitCharClass(int32_t c, int32_t k, SoUser a, SoUser b) {
    of(a, b)->trace().emitCharClass(c, k);
  }
  static void emitSpecial(int32_t c, int32_t o, SoUser a, SoUser b) {
    of(a, b)->trace().emitSpecial(c, o);
  }
  static void setAttribute(int32_t c, int32_t o, SoUser a, SoUser b) {
    of(a, b)->trace().setAttribute(c, o);
  }
  static void setAlignment(int32_t c, SoUser a, SoUser b) { of(a, b)->trace().setAlignment(c); }
  static void setIndents(int32_t f, int32_t r, int32_t l, SoUser a, SoUser b) {
    of(a, b)->trace().setIndents(f, r, l);
  }
  static void beginTabList(SoUser a, SoUser b) { of(a, b)->trace().beginTabList(); }
  static void endTabList(SoUser a, SoUser b) { of(a, b)->trace().endTabList(); }
  static void addTabStop(const TabStop *t, SoUser a, SoUser b) { of(a, b)->trace().addTabStop(*t); }
  static void setMargins(int32_t l, int32_t r, SoUser a, SoUser b) {
    of(a, b)->trace().setMargins(l, r);
  }
  static void beginSubdocument(int32_t k, int32_t v, SoUser a, SoUser b) {
    of(a, b)->trace().beginSubdocument(k, v);
  }
  static int32_t signalBreak(int32_t c, int32_t z, SoUser a, SoUser b) {
    Probe *probe = of(a, b);
    int32_t answer = 0;
    if (!probe->answers.empty()) {
      answer = probe->answers.front();
      probe->answers.pop_front();
    }
    probe->trace().signalBreak(c, z, answer);
    return answer;
  }
  static void setSectionKind(int32_t z, SoUser a, SoUser b) { of(a, b)->trace().setSectionKind(z); }
  static void setLineSpacing(int32_t m, int32_t v, int32_t x, int32_t y, SoUser a, SoUser b) {
    of(a, b)->trace().setLineSpacing(m, v, x, y);
  }

  m11test::TraceText text;
};

struct Routine {
  int32_t id;
  SoRtn rtn;
};
template <typename F>
SoRtn so(F f) {
  return reinterpret_cast<SoRtn>(f);
}
const std::vector<Routine> kProbeRoutines = {
    {VW_RTN_EMIT_CHAR, so(&Probe::emitChar)},
    {VW_RTN_EMIT_CHAR_CLASS, so(&Probe::emitCharClass)},
    {VW_RTN_EMIT_SPECIAL, so(&Probe::emitSpecial)},
    {VW_RTN_SET_ATTRIBUTE, so(&Probe::setAttribute)},
    {VW_RTN_SET_ALIGNMENT, so(&Probe::setAlignment)},
    {VW_RTN_SET_INDENTS, so(&Probe::setIndents)},
    {VW_RTN_BEGIN_TAB_LIST, so(&Probe::beginTabList)},
    {VW_RTN_END_TAB_LIST, so(&Probe::endTabList)},
    {VW_RTN_ADD_TAB_STOP, so(&Probe::addTabStop)},
    {VW_RTN_SET_MARGINS, so(&Probe::setMargins)},
    {VW_RTN_BEGIN_SUBDOCUMENT, so(&Probe::beginSubdocument)},
    {VW_RTN_SIGNAL_BREAK, so(&Probe::signalBreak)},
    {VW_RTN_SET_SECTION_KIND, so(&Probe::setSectionKind)},
    {VW_RTN_SET_LINE_SPACING, so(&Probe::setLineSpacing)},
};

bool isCalledId(int id) {
  for (const auto &r : kProbeRoutines) {
    if (r.id == id) return true;
  }
  return false;
}

// Tripwires: one distinct routine per routine ID, taking nothing, recording
// its ID when called. Registered for IDs the filter must never call (or over
// slots it must not disturb), a call shows up in gTrips.
std::vector<int> gTrips;
template <int Id>
void trip() {
  gTrips.push_back(Id);
}
template <std::size_t... I>
constexpr std::array<SoRtn, sizeof...(I)> makeTrips(std::index_sequence<I...>) {
  return {reinterpret_cast<SoRtn>(&trip<static_cast<int>(I)>)...};
}
// kTrip[id] is the tripwire of routine ID id (index 0 unused by the filter).
const std::array<SoRtn, 66> kTrip = makeTrips(std::make_index_sequence<66>{});

std::size_t frameSize();

// ---------------------------------------------------------------------------
// A stream as a host holds one: memory file, FilterProc, CharFile.
// ---------------------------------------------------------------------------

struct Stream {
  MemoryBlockFile file;
  FilterProc *p = nullptr;
  CharFile *cf = nullptr;
  StreamFileInfo info{};

  explicit Stream(std::vector<uint8_t> bytes) : file(std::move(bytes)) {
    p = VwAllocProc();
    EXPECT_NE(p, nullptr);
    // VwAllocProc leaves the record uninitialised. Giving every byte a value
    // makes whole-record comparisons (frameBytes) well defined, also under
    // memory checkers, and shows nothing relies on a zeroed FilterProc.
    std::memset(p, 0x5E, frameSize());
    VwLocalUp(file.bf(), &cf, p);
    EXPECT_NE(cf, nullptr);
  }
  ~Stream() {
    BlockFile *back = nullptr;
    VwLocalDown(cf, &back, nullptr);
    EXPECT_EQ(back, file.bf());
    VwFreeProc(p);
  }
  Stream(const Stream &) = delete;
  Stream &operator=(const Stream &) = delete;

  void registerProbe(const Probe &probe) {
    for (const auto &r : kProbeRoutines) VwSetSoRtn(r.id, r.rtn, p);
    probe.setUser(p);
  }
  void open() { EXPECT_EQ(VwStreamOpen(cf, 0, nullptr, &info, p), 0); }
  void section() { EXPECT_EQ(VwStreamSection(nullptr, p), 0); }
  int32_t read() { return VwStreamRead(cf, p); }
  // Opens, announces the section and reads until -1 (at most 50 calls);
  // returns the results of the VwStreamRead calls.
  std::vector<int32_t> decodeAll() {
    open();
    section();
    std::vector<int32_t> results;
    for (int i = 0; i < 50; ++i) {
      results.push_back(read());
      if (results.back() == -1) break;
    }
    return results;
  }
  uint32_t tell() {
    uint32_t pos = 0xDEADBEEF;
    EXPECT_EQ(VwStreamTell(cf, &pos), 0);
    return pos;
  }
  void seek(uint32_t pos) { EXPECT_EQ(VwStreamSeek(cf, &pos), 0); }
};

// The trace of the rich document through RecordingHost (the shared test
// host, registered the ordinary way), answering `answers` to SignalBreak.
Trace referenceTrace(const std::vector<int32_t> &answers, std::vector<int32_t> *results = nullptr) {
  Stream s(richDocument());
  RecordingHost host;
  host.attach(s.p);
  host.answers.assign(answers.begin(), answers.end());
  auto r = s.decodeAll();
  if (results != nullptr) *results = r;
  EXPECT_EQ(host.badUserWords, 0);
  return host.calls;
}

// ---------------------------------------------------------------------------
// The routine table as laid out in the FilterProc: directly after
// the filter data, whose size as built information request 2 answers, at
// pointer alignment; user1 and user2 after its 65 slots. Used only where a
// property cannot be seen through the calls the filter makes.
// ---------------------------------------------------------------------------

std::size_t routineTableOffset() {
  uint16_t size = 0;
  EXPECT_EQ(VwGetInfo(&size, VW_INFO_FILTER_DATA_SIZE, nullptr), 1);
  const std::size_t a = alignof(SoRtn);
  return (size + a - 1) / a * a;
}
SoRtn routineSlot(const FilterProc *p, int slot) {
  SoRtn r;
  std::memcpy(&r, reinterpret_cast<const unsigned char *>(p) + routineTableOffset() +
                      static_cast<std::size_t>(slot) * sizeof(SoRtn),
              sizeof r);
  return r;
}
std::size_t frameSize() {
  return routineTableOffset() + VW_ROUTINE_COUNT * sizeof(SoRtn) + 2 * sizeof(SoUser);
}
std::vector<unsigned char> frameBytes(const FilterProc *p) {
  const auto *b = reinterpret_cast<const unsigned char *>(p);
  return {b, b + frameSize()};
}
SoRtn dummy() { return reinterpret_cast<SoRtn>(&SODummy); }

// ===========================================================================
// The EntryTable
// ===========================================================================

void sentinel() {}
VwEntry entry(auto fn) { return reinterpret_cast<VwEntry>(fn); }
const VwEntry kSentinel = entry(&sentinel);

std::array<VwEntry, 18> expectedSlots() {
  return {entry(&VwStreamOpen),   entry(&VwStreamSection), entry(&VwStreamRead),
          entry(&VwStreamTell),   entry(&VwStreamSeek),    entry(&VwGetInfo),
          entry(&VwGetData),      entry(&VwSetData),       entry(&VwLocalUp),
          entry(&VwLocalDown),    entry(&VwAllocProc),     entry(&VwFreeProc),
          entry(&VwSetUser),      entry(&VwSetSoRtn),      entry(&VwStreamClose),
          nullptr,                nullptr,                 entry(&VwStreamReadRecord)};
}

struct EntryCase {
  int32_t version;
  bool writesSlot18;
  const char *why;
};
const std::vector<EntryCase> kEntryCases = {
    {0, false, "version 0: slots 0 to 17 only"},
    {18, false, "18 is below 19: slot 18 stays as the host had it"},
    {19, true, "19 is the first version with VwDoSpecial"},
    {20, true, "any version above 19 too"},
    {65535, true, "the largest 16-bit version"},
    {-1, true, "all bits set: low 16 bits 65535, taken unsigned"},
    {static_cast<int32_t>(0xFFFF0013u), true, "low 16 bits 19, upper bits set"},
    {0x00010013, true, "low 16 bits 19, bit 16 set"},
    {0x00010012, false, "low 16 bits 18 with upper bits that would make it large"},
    {0x00010000, false, "low 16 bits 0: the upper bits do not count"},
    {static_cast<int32_t>(0x80000000u), false, "only the sign bit: low 16 bits 0"},
    {0x7FFF0000, false, "a large positive whose low 16 bits are 0"},
};

TEST(EntryTable, SlotsByInterfaceVersion) {
  const auto expected = expectedSlots();
  for (const auto &c : kEntryCases) {
    SCOPED_TRACE(c.why);
    std::array<VwEntry, 20> table;
    table.fill(kSentinel);
    VwGetRtns(table.data(), c.version);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(table[i], expected[i]) << "slot " << i;
    EXPECT_EQ(table[18], c.writesSlot18 ? entry(&VwDoSpecial) : kSentinel);
    EXPECT_EQ(table[19], kSentinel) << "slot 19 is never written";
  }
}

TEST(EntryTable, SlotsFifteenAndSixteenAreClearedWhateverTheyHeld) {
  // A table that already held pointers there (from an earlier call or the
  // host's own values) gets null in both after every call.
  for (int32_t version : {0, 18, 19}) {
    std::array<VwEntry, 19> table;
    table.fill(entry(&VwGetInfo));
    VwGetRtns(table.data(), version);
    EXPECT_EQ(table[VW_ENTRY_NULL15], nullptr) << version;
    EXPECT_EQ(table[VW_ENTRY_NULL16], nullptr) << version;
    VwGetRtns(table.data(), version);  // and again: the same
    EXPECT_EQ(table[VW_ENTRY_NULL15], nullptr) << version;
    EXPECT_EQ(table[VW_ENTRY_NULL16], nullptr) << version;
  }
}

TEST(EntryTable, EighteenSlotsAreEnoughBelowVersionNineteen) {
  // A heap table of exactly 18 slots: a write to slot 18 is outside it
  // (caught by the sanitizer build).
  std::vector<VwEntry> table(18, kSentinel);
  VwGetRtns(table.data(), 18);
  EXPECT_EQ(table[17], entry(&VwStreamReadRecord));
}

TEST(EntryTable, HeaderSlotNumbersMatchTheEntryTable) {
  // The header's slot names are the slots VwGetRtns fills.
  std::array<VwEntry, VW_ENTRY_TABLE_SLOTS> t;
  t.fill(kSentinel);
  VwGetRtns(t.data(), VW_INTERFACE_VERSION_DO_SPECIAL);
  EXPECT_EQ(VW_ENTRY_TABLE_SLOTS, 19);
  EXPECT_EQ(t[VW_ENTRY_STREAM_OPEN], entry(&VwStreamOpen));
  EXPECT_EQ(t[VW_ENTRY_STREAM_SECTION], entry(&VwStreamSection));
  EXPECT_EQ(t[VW_ENTRY_STREAM_READ], entry(&VwStreamRead));
  EXPECT_EQ(t[VW_ENTRY_STREAM_TELL], entry(&VwStreamTell));
  EXPECT_EQ(t[VW_ENTRY_STREAM_SEEK], entry(&VwStreamSeek));
  EXPECT_EQ(t[VW_ENTRY_GET_INFO], entry(&VwGetInfo));
  EXPECT_EQ(t[VW_ENTRY_GET_DATA], entry(&VwGetData));
  EXPECT_EQ(t[VW_ENTRY_SET_DATA], entry(&VwSetData));
  EXPECT_EQ(t[VW_ENTRY_LOCAL_UP], entry(&VwLocalUp));
  EXPECT_EQ(t[VW_ENTRY_LOCAL_DOWN], entry(&VwLocalDown));
  EXPECT_EQ(t[VW_ENTRY_ALLOC_PROC], entry(&VwAllocProc));
  EXPECT_EQ(t[VW_ENTRY_FREE_PROC], entry(&VwFreeProc));
  EXPECT_EQ(t[VW_ENTRY_SET_USER], entry(&VwSetUser));
  EXPECT_EQ(t[VW_ENTRY_SET_SO_RTN], entry(&VwSetSoRtn));
  EXPECT_EQ(t[VW_ENTRY_STREAM_CLOSE], entry(&VwStreamClose));
  EXPECT_EQ(t[VW_ENTRY_STREAM_READ_RECORD], entry(&VwStreamReadRecord));
  EXPECT_EQ(t[VW_ENTRY_DO_SPECIAL], entry(&VwDoSpecial));
}

TEST(EntryTable, AHostCanDecodeThroughTheTableAlone) {
  // Every step of the lifecycle through the slots, cast back to their
  // types; the trace equals that of the direct calls.
  std::array<VwEntry, VW_ENTRY_TABLE_SLOTS> t{};
  VwGetRtns(t.data(), 19);
  auto allocProc = reinterpret_cast<VwFnAllocProc>(t[VW_ENTRY_ALLOC_PROC]);
  auto localUp = reinterpret_cast<VwFnLocalUp>(t[VW_ENTRY_LOCAL_UP]);
  auto setSoRtn = reinterpret_cast<VwFnSetSoRtn>(t[VW_ENTRY_SET_SO_RTN]);
  auto setUser = reinterpret_cast<VwFnSetUser>(t[VW_ENTRY_SET_USER]);
  auto open = reinterpret_cast<VwFnStreamOpen>(t[VW_ENTRY_STREAM_OPEN]);
  auto section = reinterpret_cast<VwFnStreamSection>(t[VW_ENTRY_STREAM_SECTION]);
  auto read = reinterpret_cast<VwFnStreamRead>(t[VW_ENTRY_STREAM_READ]);
  auto localDown = reinterpret_cast<VwFnLocalDown>(t[VW_ENTRY_LOCAL_DOWN]);
  auto freeProc = reinterpret_cast<VwFnFreeProc>(t[VW_ENTRY_FREE_PROC]);
  auto close = reinterpret_cast<VwFnStreamClose>(t[VW_ENTRY_STREAM_CLOSE]);

  MemoryBlockFile file(richDocument());
  FilterProc *p = allocProc();
  ASSERT_NE(p, nullptr);
  CharFile *cf = nullptr;
  localUp(file.bf(), &cf, p);
  ASSERT_NE(cf, nullptr);
  Probe probe;
  for (const auto &r : kProbeRoutines) setSoRtn(r.id, r.rtn, p);
  setUser(probe.word1(), probe.word2(), p);
  StreamFileInfo info{};
  EXPECT_EQ(open(cf, 0, nullptr, &info, p), 0);
  EXPECT_EQ(section(nullptr, p), 0);
  int32_t result = 0;
  for (int i = 0; i < 50 && result != -1; ++i) result = read(cf, p);
  EXPECT_EQ(result, -1);
  close(cf, p);
  BlockFile *back = nullptr;
  localDown(cf, &back, nullptr);
  EXPECT_EQ(back, file.bf());
  freeProc(p);
  EXPECT_EQ(probe.calls, referenceTrace({}));
  EXPECT_EQ(probe.badUserWords, 0);
}

// ===========================================================================
// Information requests
// ===========================================================================

std::vector<uint8_t> u16(uint16_t v) {
  std::vector<uint8_t> b(2);
  std::memcpy(b.data(), &v, 2);
  return b;
}
std::vector<uint8_t> u32(uint32_t v) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
std::vector<uint8_t> text(const char *s) { return {s, s + std::strlen(s) + 1}; }

// The filter data as built: every field of the FilterProc ahead of the routine
// table, each at its own alignment. With 32-bit pointers that is 1856 (1854
// bytes of fields and 2 of padding before the table); with 64-bit pointers
// `charTable` takes 4 more bytes and 4 more of padding go before it and
// before the table.
uint16_t filterDataSize() { return sizeof(void *) == 4 ? 1856 : 1864; }

struct InfoCase {
  int32_t request;
  std::vector<uint8_t> answer;  // exactly the bytes written
  const char *why;
};
const std::vector<InfoCase> kInfoCases = {
    {1, u16(260), "save area size, 16 bits"},
    {2, u16(filterDataSize()), "filter data size as built (1856 with 32-bit pointers)"},
    {3, u16(806), "size of M11Init"},
    {4, u16(400), "constant"},
    {5, u16(440), "constant"},
    {6, u16(1), "constant"},
    {7, u16(1031), "one filterId per identity record: exactly one"},
    {8, text("Oct 12 1995"), "build date: 11 characters and a NUL, the same in every build"},
    {9, text("16:55:44"), "build time: 8 characters and a NUL, the same in every build"},
    {10, u16(0), "constant 0 still writes two bytes"},
    {11, u16(0), "constant 0 still writes two bytes"},
    {12, u32(0x12345678), "the only 32-bit answer"},
};

TEST(InfoRequest, EachAnswerHasItsWidthAndValue) {
  for (const auto &c : kInfoCases) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> place(32, 0xA5);
    EXPECT_EQ(VwGetInfo(place.data(), c.request, nullptr), 1) << "request " << c.request;
    std::vector<uint8_t> written(place.begin(), place.begin() + c.answer.size());
    EXPECT_EQ(written, c.answer) << "request " << c.request;
    for (std::size_t i = c.answer.size(); i < place.size(); ++i) {
      EXPECT_EQ(place[i], 0xA5) << "request " << c.request << " wrote byte " << i;
    }
  }
}

TEST(InfoRequest, AnswersFitExactlyTheRoomTheHostProvides) {
  // Heap places of exactly the documented room: 2, 4 (request 12), 2 per
  // identity record (7), 12 (8) and 9 (9). The sanitizer build catches a
  // write past them.
  for (const auto &c : kInfoCases) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> place(c.answer.size(), 0);
    EXPECT_EQ(VwGetInfo(place.data(), c.request, nullptr), 1);
    EXPECT_EQ(place, c.answer);
  }
}

struct RequestBitsCase {
  int32_t argument;
  int32_t means;  // the request it is, or 0 for a refused number
  const char *why;
};
const std::vector<RequestBitsCase> kRequestBits = {
    {0, 0, "request 0 is refused"},
    {13, 0, "one past the last request"},
    {14, 0, "beyond the table"},
    {255, 0, "beyond the table"},
    {32767, 0, "the largest positive 16-bit number"},
    {65535, 0, "low 16 bits all set, taken unsigned: 65535, not -1"},
    {-1, 0, "all bits set: 65535"},
    {0x00010000, 0, "low 16 bits 0 with bit 16 set"},
    {static_cast<int32_t>(0x80000000u), 0, "the sign bit alone: low 16 bits 0"},
    {0x0001000D, 0, "low 16 bits 13"},
    {0x00010001, 1, "low 16 bits 1 with bit 16 set: request 1"},
    {static_cast<int32_t>(0xFFFF0001u), 1, "low 16 bits 1, upper bits all set"},
    {0x7FFF000C, 12, "low 16 bits 12: the 32-bit answer"},
    {static_cast<int32_t>(0x80000008u), 8, "low 16 bits 8 with the sign bit: the date text"},
    {0x12340007, 7, "low 16 bits 7: the identity list"},
};

TEST(InfoRequest, OnlyTheLowSixteenBitsCountAndRefusedNumbersWriteNothing) {
  for (const auto &c : kRequestBits) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> place(32, 0x5C);
    const int32_t result = VwGetInfo(place.data(), c.argument, nullptr);
    if (c.means == 0) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(place, std::vector<uint8_t>(32, 0x5C)) << "a refused request wrote";
    } else {
      EXPECT_EQ(result, 1);
      const auto &answer = kInfoCases[static_cast<std::size_t>(c.means - 1)].answer;
      EXPECT_EQ(std::vector<uint8_t>(place.begin(), place.begin() + answer.size()), answer);
      EXPECT_EQ(place[answer.size()], 0x5C);
    }
  }
}

TEST(InfoRequest, TheThirdArgumentIsIgnored) {
  // Whatever the third argument points at is neither read nor written.
  std::vector<uint8_t> third(64, 0x3C);
  for (int32_t request = 0; request <= 13; ++request) {
    std::vector<uint8_t> place(32, 0);
    VwGetInfo(place.data(), request, third.data());
  }
  EXPECT_EQ(third, std::vector<uint8_t>(64, 0x3C));
  uint16_t size = 0;
  EXPECT_EQ(VwGetInfo(&size, 1, reinterpret_cast<void *>(static_cast<uintptr_t>(1))), 1);
  EXPECT_EQ(size, 260);
}

TEST(InfoRequest, AnswersAreTheSameEveryTimeAndNeedNoFilterProc) {
  // No FilterProc exists in this test; asking twice gives the same bytes.
  for (const auto &c : kInfoCases) {
    std::vector<uint8_t> a(32, 0), b(32, 0);
    VwGetInfo(a.data(), c.request, nullptr);
    VwGetInfo(b.data(), c.request, nullptr);
    EXPECT_EQ(a, b) << c.request;
  }
  EXPECT_EQ(kInfoCases[0].answer, u16(VW_SAVE_AREA_SIZE));
}

TEST(InfoRequest, HeaderRequestNumbersMatchTheAnswers) {
  EXPECT_EQ(VW_INFO_SAVE_AREA_SIZE, 1);
  EXPECT_EQ(VW_INFO_FILTER_DATA_SIZE, 2);
  EXPECT_EQ(VW_INFO_STATIC_DATA_SIZE, 3);
  EXPECT_EQ(VW_INFO_FILTER_IDS, 7);
  EXPECT_EQ(VW_INFO_BUILD_DATE, 8);
  EXPECT_EQ(VW_INFO_BUILD_TIME, 9);
  EXPECT_EQ(VW_INFO_MAGIC, 12);
}

// ===========================================================================
// The identity record
// ===========================================================================

TEST(IdentityRecord, FieldsAndLayout) {
  EXPECT_EQ(sizeof M11OverlayId, 44u) << "exactly one 44-byte record";
  EXPECT_EQ(M11OverlayId[0].filterId, 1031);
  EXPECT_EQ(M11OverlayId[0].filterId, VW_FILTER_ID);
  EXPECT_EQ(M11OverlayId[0].formatCode, 120);
  EXPECT_STREQ(M11OverlayId[0].formatName, "Mass 11");
  // Byte by byte: filterId in native order, formatCode at 2, the name from
  // the odd offset 3, and every byte after its NUL zero.
  std::array<uint8_t, 44> raw;
  std::memcpy(raw.data(), &M11OverlayId[0], 44);
  const auto id = u16(1031);
  EXPECT_EQ(raw[0], id[0]);
  EXPECT_EQ(raw[1], id[1]);
  EXPECT_EQ(raw[2], 120);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(&raw[3]), 7), "Mass 11");
  for (std::size_t i = 10; i < 44; ++i) EXPECT_EQ(raw[i], 0) << "byte " << i;
}

TEST(IdentityRecord, LiesInReadOnlyMemory) {
  // "The filter never writes" its static data: the record is mapped without
  // write permission (a write would fault rather than change it).
  const auto addr = reinterpret_cast<uintptr_t>(&M11OverlayId[0]);
  std::ifstream maps("/proc/self/maps");
  if (!maps) GTEST_SKIP() << "no /proc/self/maps";
  std::string line;
  bool found = false;
  while (std::getline(maps, line)) {
    unsigned long lo = 0, hi = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &lo, &hi, perms) != 3) continue;
    if (addr >= lo && addr + 44 <= hi) {
      found = true;
      EXPECT_EQ(perms[1], '-') << line;
    }
  }
  EXPECT_TRUE(found);
}

TEST(IdentityRecord, InfoRequestSevenWalksTheRecords) {
  // Request 7 answers the filterId of each record in array order; there is
  // one record, so one value, equal to the record's own field.
  uint16_t ids[2] = {0xEEEE, 0xEEEE};
  EXPECT_EQ(VwGetInfo(ids, VW_INFO_FILTER_IDS, nullptr), 1);
  EXPECT_EQ(ids[0], M11OverlayId[0].filterId);
  EXPECT_EQ(ids[1], 0xEEEE);
}

// ===========================================================================
// The do-nothing entry points and SODummy
// ===========================================================================

struct Guards {
  std::array<std::vector<uint8_t>, 6> b;
  Guards() {
    for (std::size_t i = 0; i < b.size(); ++i) b[i].assign(64, static_cast<uint8_t>(0x11 * (i + 1)));
  }
  void *operator[](std::size_t i) { return b[i].data(); }
  bool intact() const {
    for (std::size_t i = 0; i < b.size(); ++i) {
      if (b[i] != std::vector<uint8_t>(64, static_cast<uint8_t>(0x11 * (i + 1)))) return false;
    }
    return true;
  }
};

struct NothingCase {
  const char *name;
  std::function<void(void *, void *, void *, void *, void *, void *)> call;
};
const std::vector<NothingCase> kDoNothing = {
    {"VwStreamClose", [](void *a, void *b, void *, void *, void *, void *) { VwStreamClose(a, b); }},
    {"VwStreamReadRecord",
     [](void *a, void *b, void *c, void *, void *, void *) { VwStreamReadRecord(a, b, c); }},
    {"VwDoSpecial",
     [](void *a, void *b, void *c, void *d, void *e, void *f) { VwDoSpecial(a, b, c, d, e, f); }},
    {"VwGetSectionData", [](void *a, void *b, void *, void *, void *, void *) { VwGetSectionData(a, b); }},
    {"VwSetSectionData", [](void *a, void *b, void *, void *, void *, void *) { VwSetSectionData(a, b); }},
};

TEST(DoNothing, ReadAndWriteNothingThroughTheirArguments) {
  for (const auto &c : kDoNothing) {
    SCOPED_TRACE(c.name);
    Guards g;
    c.call(g[0], g[1], g[2], g[3], g[4], g[5]);
    EXPECT_TRUE(g.intact());
    c.call(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);  // null is never followed
  }
}

TEST(DoNothing, CalledWithALiveStreamTheyChangeNothingOfIt) {
  // Called between two VwStreamRead calls with the stream's own CharFile and
  // FilterProc as arguments (as a host might): no BlockFile call, no output
  // call, and the decoding goes on exactly as without them.
  std::vector<int32_t> refResults;
  const Trace reference = referenceTrace({0, 1}, &refResults);
  for (const auto &c : kDoNothing) {
    SCOPED_TRACE(c.name);
    Stream s(richDocument());
    Probe probe;
    probe.answers = {0, 1};
    s.registerProbe(probe);
    std::vector<int32_t> results;
    s.open();
    s.section();
    results.push_back(s.read());
    const auto logSize = s.file.log.size();
    const auto callCount = probe.calls.size();
    const auto before = frameBytes(s.p);
    c.call(s.cf, s.p, s.file.bf(), s.cf, s.p, s.cf);
    EXPECT_EQ(s.file.log.size(), logSize);
    EXPECT_EQ(probe.calls.size(), callCount);
    EXPECT_EQ(frameBytes(s.p), before);
    while (results.size() < 50 && results.back() != -1) results.push_back(s.read());
    EXPECT_EQ(results, refResults);
    EXPECT_EQ(probe.calls, reference);
  }
}

TEST(DoNothing, SODummyTakesNothingAndAnswersZero) {
  // No declared parameters, result 0.
  EXPECT_EQ(SODummy(), 0);
  EXPECT_EQ(SODummy(), 0);
}

// ===========================================================================
// FilterProc allocation
// ===========================================================================

TEST(FilterProc, AllocGivesDistinctRecordsAndFreeIgnoresNull) {
  std::vector<FilterProc *> procs;
  for (int i = 0; i < 8; ++i) {
    procs.push_back(VwAllocProc());
    ASSERT_NE(procs.back(), nullptr);
  }
  for (std::size_t i = 0; i < procs.size(); ++i) {
    for (std::size_t j = i + 1; j < procs.size(); ++j) EXPECT_NE(procs[i], procs[j]);
  }
  for (auto *p : procs) VwFreeProc(p);
  VwFreeProc(nullptr);
}

TEST(FilterProc, RecordIsLargeEnoughForEveryField) {
  // A FilterProc holds the filter data, the 65 routine slots and the two
  // user words; touching the whole span is inside the allocation (the
  // sanitizer build catches it otherwise).
  FilterProc *p = VwAllocProc();
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x77, frameSize());
  VwFreeProc(p);
}

// ===========================================================================
// The routine table, seen through the calls the filter makes
// ===========================================================================

TEST(RoutineTable, AfterTheResetNoRoutineIsCalledAndBreaksAnswerZero) {
  // VwLocalUp alone: every slot is SODummy. A whole document, stop requests
  // included, goes through without one call, and since SignalBreak through
  // SODummy answers 0, no stop is taken: one VwStreamRead call ends it.
  Stream s(richDocument());
  gTrips.clear();
  EXPECT_EQ(s.decodeAll(), std::vector<int32_t>{-1});
  EXPECT_TRUE(gTrips.empty());
}

TEST(RoutineTable, ARegistrationBeforeLocalUpIsUndoneByIt) {
  MemoryBlockFile file(richDocument());
  FilterProc *p = VwAllocProc();
  ASSERT_NE(p, nullptr);
  Probe probe;
  for (const auto &r : kProbeRoutines) VwSetSoRtn(r.id, r.rtn, p);
  probe.setUser(p);
  CharFile *cf = nullptr;
  VwLocalUp(file.bf(), &cf, p);
  StreamFileInfo info{};
  VwStreamOpen(cf, 0, nullptr, &info, p);
  VwStreamSection(nullptr, p);
  EXPECT_EQ(VwStreamRead(cf, p), -1);
  EXPECT_TRUE(probe.calls.empty());
  BlockFile *back = nullptr;
  VwLocalDown(cf, &back, nullptr);
  VwFreeProc(p);
}

TEST(RoutineTable, TheRichDocumentReachesEveryCalledRoutine) {
  // Guards the tests below: the reference trace contains each of the 14
  // routines the filter calls, so a mix-up of any of their slots shows.
  const Trace reference = referenceTrace({});
  for (const auto &name : kCalledRoutines) EXPECT_TRUE(traceHas(reference, name)) << name;
}

struct OrderCase {
  bool tripwiresFirst;
  bool descending;
  const char *why;
};
const std::vector<OrderCase> kOrders = {
    {false, false, "tripwires after: registering IDs 5, 14 to 25, 27 to 45, 47 to 65 disturbs no called slot"},
    {true, false, "tripwires before: each called ID replaces only its own slot"},
    {false, true, "descending IDs, tripwires after"},
    {true, true, "descending IDs, tripwires before"},
};

TEST(RoutineTable, EveryIdReachesItsOwnRoutine) {
  // Every ID 1 to 65 gets a routine of its own: the 14 that the filter calls
  // a recording one, all others a tripwire. The filter calls each recording
  // routine under its own ID and no tripwire ever: in particular IDs 14, 15
  // and 16 (whose slots are out of ID order) overwrite neither ID 13's nor
  // ID 17's slot nor each other's in a way that reaches a called ID.
  const Trace reference = referenceTrace({0, 1, 0, 1});
  for (const auto &c : kOrders) {
    SCOPED_TRACE(c.why);
    Stream s(richDocument());
    Probe probe;
    probe.answers = {0, 1, 0, 1};
    std::vector<int> ids;
    for (int id = 1; id <= VW_ROUTINE_COUNT; ++id) ids.push_back(id);
    if (c.descending) std::reverse(ids.begin(), ids.end());
    auto registerTrips = [&] {
      for (int id : ids) {
        if (!isCalledId(id)) VwSetSoRtn(id, kTrip[static_cast<std::size_t>(id)], s.p);
      }
    };
    if (c.tripwiresFirst) registerTrips();
    for (int id : ids) {
      for (const auto &r : kProbeRoutines) {
        if (r.id == id) VwSetSoRtn(r.id, r.rtn, s.p);
      }
    }
    if (!c.tripwiresFirst) registerTrips();
    probe.setUser(s.p);
    gTrips.clear();
    s.decodeAll();
    EXPECT_TRUE(gTrips.empty()) << "first tripwire called: ID " << (gTrips.empty() ? 0 : gTrips[0]);
    EXPECT_EQ(probe.calls, reference);
    EXPECT_EQ(probe.badUserWords, 0);
  }
}

struct RefusedCase {
  int32_t argument;
  const char *why;
};
const std::vector<RefusedCase> kRefusedIds = {
    {0, "ID 0: below the range"},
    {-1, "ID -1"},
    {66, "one past ID 65: its slot would be user1"},
    {67, "two past ID 65: its slot would be user2"},
    {32767, "the largest positive 16-bit ID"},
    {-32768, "the most negative 16-bit ID"},
    {65535, "low 16 bits 65535 are -1, taken signed"},
    {0x00010000, "low 16 bits 0, bit 16 set"},
    {0x00010042, "low 16 bits 66"},
    {static_cast<int32_t>(0xFFFF0000u), "low 16 bits 0, upper bits set"},
    {0x7FFFFFFF, "low 16 bits -1"},
    {static_cast<int32_t>(0x8000FFFFu), "low 16 bits -1 with the sign bit"},
    {0x0000FFBF, "low 16 bits -65: slot -65 would lie before the table"},
};

TEST(RoutineTable, RefusedIdsChangeNothing) {
  // Registering a tripwire under a refused ID, after the host's routines:
  // not a byte of the FilterProc changes, and the document decodes as
  // before, with the user words intact.
  const Trace reference = referenceTrace({0, 1, 0, 1});
  for (const auto &c : kRefusedIds) {
    SCOPED_TRACE(c.why);
    Stream s(richDocument());
    Probe probe;
    probe.answers = {0, 1, 0, 1};
    s.registerProbe(probe);
    const auto before = frameBytes(s.p);
    VwSetSoRtn(c.argument, kTrip[0], s.p);
    VwSetSoRtn(c.argument, nullptr, s.p);  // a null routine under a refused ID as well
    EXPECT_EQ(frameBytes(s.p), before);
    gTrips.clear();
    s.decodeAll();
    EXPECT_TRUE(gTrips.empty());
    EXPECT_EQ(probe.calls, reference);
    EXPECT_EQ(probe.badUserWords, 0);
  }
}

struct UpperBitsCase {
  int32_t argument;
  int32_t id;
  const char *why;
};
const std::vector<UpperBitsCase> kUpperBits = {
    {0x00010001, 1, "low 16 bits 1, bit 16 set: ID 1"},
    {static_cast<int32_t>(0xFFFF0001u), 1, "low 16 bits 1, upper bits all set"},
    {0x1234000D, 13, "low 16 bits 13: SignalBreak"},
    {static_cast<int32_t>(0x8000001Au), 26, "low 16 bits 26 with the sign bit: SetSectionKind"},
    {0x7FFF002E, 46, "low 16 bits 46: SetLineSpacing"},
    {0x00020041, 65, "low 16 bits 65: the last ID (never called, so only the table shows it)"},
};

TEST(RoutineTable, OnlyTheLowSixteenBitsOfTheIdCount) {
  // First put SODummy in the ID's slot with a null registration, then
  // register the routine with upper bits set: the filter calls it again, so
  // the trace is the reference one.
  const Trace reference = referenceTrace({});
  for (const auto &c : kUpperBits) {
    SCOPED_TRACE(c.why);
    Stream s(richDocument());
    Probe probe;
    s.registerProbe(probe);
    VwSetSoRtn(c.id, nullptr, s.p);
    SoRtn rtn = kTrip[65];
    for (const auto &r : kProbeRoutines) {
      if (r.id == c.id) rtn = r.rtn;
    }
    VwSetSoRtn(c.argument, rtn, s.p);
    EXPECT_EQ(routineSlot(s.p, VW_ROUTINE_SLOT(c.id)), rtn);
    gTrips.clear();
    s.decodeAll();
    EXPECT_EQ(probe.calls, reference);
    EXPECT_TRUE(gTrips.empty());
  }
}

TEST(RoutineTable, ANullRoutinePutsSODummyBack) {
  // For each called ID: registered, then registered again as null. The
  // filter does not call it: the trace is the reference without that
  // routine's lines (every SignalBreak answer being 0, the flow is the same).
  const Trace reference = referenceTrace({});
  for (const auto &r : kProbeRoutines) {
    Stream s(richDocument());
    Probe probe;
    s.registerProbe(probe);
    VwSetSoRtn(r.id, nullptr, s.p);
    EXPECT_EQ(routineSlot(s.p, VW_ROUTINE_SLOT(r.id)), dummy());
    s.decodeAll();
    const auto name = kCalledRoutines[static_cast<std::size_t>(&r - kProbeRoutines.data())];
    EXPECT_EQ(probe.calls, without(reference, name)) << "ID " << r.id << " " << name;
  }
}

TEST(RoutineTable, ANullSignalBreakAnswersZero) {
  // With SignalBreak answering 1 the rich document comes in three calls;
  // once SignalBreak is registered as null, the stop requests are declined
  // and one call reads it all.
  {
    Stream s(richDocument());
    Probe probe;
    probe.answers = {0, 1, 0, 1};
    s.registerProbe(probe);
    EXPECT_EQ(s.decodeAll(), (std::vector<int32_t>{0, 0, -1}));
  }
  {
    Stream s(richDocument());
    Probe probe;
    probe.answers = {0, 1, 0, 1};
    s.registerProbe(probe);
    VwSetSoRtn(VW_RTN_SIGNAL_BREAK, nullptr, s.p);
    EXPECT_EQ(s.decodeAll(), std::vector<int32_t>{-1});
    EXPECT_FALSE(traceHas(probe.calls, "SignalBreak"));
  }
}

// A second EmitChar, of the right type, that only collects its characters.
std::vector<int32_t> gOtherChars;
void otherEmitChar(int32_t ch, SoUser, SoUser) { gOtherChars.push_back(ch); }

TEST(RoutineTable, ALaterRegistrationReplacesTheEarlierOneAtOnce) {
  // Between two VwStreamRead calls the host swaps EmitChar for another
  // routine: the second call reaches the new routine, not the old one.
  Stream s(richDocument());
  Probe probe;
  probe.answers = {0, 1};
  s.registerProbe(probe);
  s.open();
  s.section();
  EXPECT_EQ(s.read(), 0);
  const Trace first = probe.calls;
  VwSetSoRtn(VW_RTN_EMIT_CHAR, so(&otherEmitChar), s.p);
  gOtherChars.clear();
  EXPECT_EQ(s.read(), -1);
  EXPECT_EQ(gOtherChars, (std::vector<int32_t>{'d', 'e', 'f'}));
  EXPECT_FALSE(traceHas(Trace(probe.calls.begin() + static_cast<long>(first.size()), probe.calls.end()),
                        "EmitChar"));
}

// ---------------------------------------------------------------------------
// Changes from inside EmitChar, in the middle of a run of characters: the
// filter holds EmitChar for a run, so these show that it still sees a
// change before the run's next character.
// ---------------------------------------------------------------------------

// Documents whose first record's third character lies inside a run: of
// plain text, and of a character set (after the attribute byte that
// selects the symbol set). Later routines are called after the run.
struct MidRunCase {
  std::vector<uint8_t> document;
  const char *why;
};
std::vector<MidRunCase> midRunCases() {
  Document plain("10");
  plain.text("abcdefgh" + esc(133, 1) + "ij").text("kl");
  Document set("10");
  set.text(esc(133, 64) + "abcdefgh" + esc(133, 1) + "ij").text("kl");
  return {{plain.bytes(), "a run of plain text"}, {set.bytes(), "a run of the symbol set"}};
}
constexpr std::size_t kChangeAt = 3;

struct CharCall {
  int32_t ch;
  SoUser user1;
  SoUser user2;
  bool operator==(const CharCall &) const = default;
};

// The EmitChar registered first records its calls and, on the kChangeAt-th,
// makes gChange; the second one only records.
std::vector<CharCall> gFirstCalls, gSecondCalls;
std::function<void()> gChange;
void firstEmitChar(int32_t ch, SoUser u1, SoUser u2) {
  gFirstCalls.push_back({ch, u1, u2});
  if (gFirstCalls.size() == kChangeAt) gChange();
}
void secondEmitChar(int32_t ch, SoUser u1, SoUser u2) { gSecondCalls.push_back({ch, u1, u2}); }

// The characters of a Probe trace, in order.
std::vector<int32_t> charsOf(const Trace &t) {
  std::vector<int32_t> out;
  for (const auto &line : t) {
    if (line.rfind("EmitChar ", 0) == 0) out.push_back(std::stoi(line.substr(9)));
  }
  return out;
}
std::vector<int32_t> charsOf(const std::vector<CharCall> &calls) {
  std::vector<int32_t> out;
  for (const auto &c : calls) out.push_back(c.ch);
  return out;
}

// The document as the Probe alone sees it.
Trace probeTrace(const std::vector<uint8_t> &document) {
  Stream s(document);
  Probe probe;
  s.registerProbe(probe);
  s.decodeAll();
  return probe.calls;
}

// Starts a mid-run case: the Probe for every routine but EmitChar, which
// is firstEmitChar, and gChange set to `change` of the stream.
void startMidRun(Stream &s, const Probe &probe, std::function<void()> change) {
  s.registerProbe(probe);
  VwSetSoRtn(VW_RTN_EMIT_CHAR, so(&firstEmitChar), s.p);
  gFirstCalls.clear();
  gSecondCalls.clear();
  gChange = std::move(change);
}

TEST(RoutineTable, AnEmitCharRegisteredDuringARunTakesItsNextCharacter) {
  for (const auto &c : midRunCases()) {
    SCOPED_TRACE(c.why);
    const Trace reference = probeTrace(c.document);
    const auto chars = charsOf(reference);
    ASSERT_GT(chars.size(), kChangeAt + 5);
    Stream s(c.document);
    Probe probe;
    startMidRun(s, probe, [&] { VwSetSoRtn(VW_RTN_EMIT_CHAR, so(&secondEmitChar), s.p); });
    s.decodeAll();
    const auto split = chars.begin() + static_cast<long>(kChangeAt);
    EXPECT_EQ(charsOf(gFirstCalls), std::vector<int32_t>(chars.begin(), split));
    EXPECT_EQ(charsOf(gSecondCalls), std::vector<int32_t>(split, chars.end()));
    EXPECT_EQ(probe.calls, without(reference, "EmitChar"));
  }
}

TEST(UserWords, SetDuringARunReachTheRunsNextCharacter) {
  // On the third character the host moves the stream to a second probe:
  // that character still carried the first probe's words, every call
  // after it, EmitChar and the later routines alike, carries the second's.
  for (const auto &c : midRunCases()) {
    SCOPED_TRACE(c.why);
    const Trace reference = probeTrace(c.document);
    Stream s(c.document);
    Probe first, second;
    startMidRun(s, first, [&] { second.setUser(s.p); });
    s.decodeAll();
    const auto chars = charsOf(reference);
    ASSERT_EQ(charsOf(gFirstCalls), chars);
    for (std::size_t i = 0; i < gFirstCalls.size(); ++i) {
      const Probe &owner = i < kChangeAt ? first : second;
      EXPECT_EQ(gFirstCalls[i], (CharCall{chars[i], owner.word1(), owner.word2()})) << "call " << i;
    }
    // The reference cut after its third EmitChar.
    long cut = 0;
    for (std::size_t seen = 0; seen < kChangeAt; ++cut) {
      if (reference[static_cast<std::size_t>(cut)].rfind("EmitChar ", 0) == 0) ++seen;
    }
    EXPECT_EQ(first.calls, without(Trace(reference.begin(), reference.begin() + cut), "EmitChar"));
    EXPECT_EQ(second.calls, without(Trace(reference.begin() + cut, reference.end()), "EmitChar"));
    EXPECT_TRUE(traceHas(second.calls, "SetAttribute")) << "a later routine is called";
    EXPECT_EQ(first.badUserWords + second.badUserWords, 0);
  }
}

TEST(RoutineTable, ANullEmitCharDuringARunEndsItsCallsAndDecodingGoesOn) {
  // SODummy put back on the third character: no character after it is
  // reported, while the rest of the document decodes as before, every
  // later routine with its calls.
  for (const auto &c : midRunCases()) {
    SCOPED_TRACE(c.why);
    const Trace reference = probeTrace(c.document);
    const auto chars = charsOf(reference);
    Stream s(c.document);
    Probe probe;
    startMidRun(s, probe, [&] { VwSetSoRtn(VW_RTN_EMIT_CHAR, nullptr, s.p); });
    s.decodeAll();
    EXPECT_EQ(charsOf(gFirstCalls),
              std::vector<int32_t>(chars.begin(), chars.begin() + static_cast<long>(kChangeAt)));
    EXPECT_EQ(probe.calls, without(reference, "EmitChar"));
    EXPECT_TRUE(traceHas(probe.calls, "SetAttribute")) << "a later routine is called";
  }
}

// ===========================================================================
// The routine table as laid out (VW_ROUTINE_SLOT), where calls
// cannot show it: IDs 14, 15 and 16 are never called.
// ===========================================================================

TEST(RoutineLayout, SlotMacroIsAPermutationInTheTablesOrder) {
  std::array<int, 65> idOfSlot{};
  idOfSlot.fill(0);
  for (int id = 1; id <= 65; ++id) {
    const int slot = VW_ROUTINE_SLOT(id);
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, 65);
    EXPECT_EQ(idOfSlot[static_cast<std::size_t>(slot)], 0) << "slot " << slot << " twice";
    idOfSlot[static_cast<std::size_t>(slot)] = id;
  }
  // IDs 1 to 13, 15, 16, 14, 17 to 65.
  std::array<int, 65> expected{};
  for (int i = 0; i < 13; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
  expected[13] = 15;
  expected[14] = 16;
  expected[15] = 14;
  for (int i = 16; i < 65; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(idOfSlot, expected);
}

TEST(RoutineLayout, EverySlotHoldsSODummyAfterTheReset) {
  Stream s(Document("10").bytes());
  for (int slot = 0; slot < 65; ++slot) EXPECT_EQ(routineSlot(s.p, slot), dummy()) << slot;
}

TEST(RoutineLayout, EachIdFillsItsSlot) {
  // Registering ID 14 fills the sixteenth slot, ID 15 the fourteenth and
  // ID 16 the fifteenth; every other ID the slot of its number less one.
  struct Case {
    int id;
    int slot;
    const char *why;
  };
  const std::vector<Case> cases = {
      {13, 12, "the last ID in order before the swap"},
      {14, 15, "ID 14 follows 15 and 16"},
      {15, 13, "ID 15 takes the fourteenth slot"},
      {16, 14, "ID 16 takes the fifteenth slot"},
      {17, 16, "order resumes with ID 17"},
      {1, 0, "first"},
      {65, 64, "last"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    Stream s(Document("10").bytes());
    const auto before = frameBytes(s.p);
    VwSetSoRtn(c.id, kTrip[static_cast<std::size_t>(c.id)], s.p);
    EXPECT_EQ(VW_ROUTINE_SLOT(c.id), c.slot);
    EXPECT_EQ(routineSlot(s.p, c.slot), kTrip[static_cast<std::size_t>(c.id)]);
    // Nothing else changed: put SODummy back and compare the whole frame.
    VwSetSoRtn(c.id, nullptr, s.p);
    EXPECT_EQ(frameBytes(s.p), before);
  }
  // All 65 at once: each found again under its own ID.
  Stream s(Document("10").bytes());
  for (int id = 1; id <= 65; ++id) VwSetSoRtn(id, kTrip[static_cast<std::size_t>(id)], s.p);
  for (int id = 1; id <= 65; ++id) {
    EXPECT_EQ(routineSlot(s.p, VW_ROUTINE_SLOT(id)), kTrip[static_cast<std::size_t>(id)]) << id;
  }
}

TEST(RoutineLayout, TheResetTouchesOnlyTheRoutineTable) {
  // VwLocalUp on a FilterProc whose every byte is set: afterwards only the
  // 65 slots differ (all SODummy); filter data and user words are as they
  // were.
  MemoryBlockFile file;
  FilterProc *p = VwAllocProc();
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x6B, frameSize());
  const auto before = frameBytes(p);
  CharFile *cf = nullptr;
  VwLocalUp(file.bf(), &cf, p);
  auto after = frameBytes(p);
  const std::size_t table = routineTableOffset();
  for (int slot = 0; slot < 65; ++slot) EXPECT_EQ(routineSlot(p, slot), dummy());
  std::memcpy(after.data() + table, before.data() + table, 65 * sizeof(SoRtn));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(file.log.empty()) << "VwLocalUp makes no BlockFile call";
  BlockFile *back = nullptr;
  VwLocalDown(cf, &back, nullptr);
  VwFreeProc(p);
}

// ===========================================================================
// User words
// ===========================================================================

TEST(UserWords, ArriveWholeWithEveryCall) {
  Stream s(richDocument());
  Probe probe;
  s.registerProbe(probe);
  s.decodeAll();
  EXPECT_FALSE(probe.calls.empty());
  EXPECT_EQ(probe.badUserWords, 0);
}

TEST(UserWords, AreStoredAfterTheRoutineTable) {
  Stream s(Document("10").bytes());
  VwSetUser(kTag1, kTag2, s.p);
  const auto bytes = frameBytes(s.p);
  SoUser u1, u2;
  const std::size_t at = routineTableOffset() + 65 * sizeof(SoRtn);
  std::memcpy(&u1, bytes.data() + at, sizeof u1);
  std::memcpy(&u2, bytes.data() + at + sizeof u1, sizeof u2);
  EXPECT_EQ(u1, kTag1);
  EXPECT_EQ(u2, kTag2);
}

TEST(UserWords, SurviveLocalUpAndStreamOpenAndChangeWhenSetAgain) {
  // Set before VwLocalUp: the reset keeps them, and so does VwStreamOpen.
  // Set to another probe's words between two calls: the next calls carry
  // the new words (they reach the second probe).
  MemoryBlockFile file(richDocument());
  FilterProc *p = VwAllocProc();
  ASSERT_NE(p, nullptr);
  Probe first, second;
  first.answers = {0, 1};
  first.setUser(p);
  CharFile *cf = nullptr;
  VwLocalUp(file.bf(), &cf, p);
  for (const auto &r : kProbeRoutines) VwSetSoRtn(r.id, r.rtn, p);
  StreamFileInfo info{};
  VwStreamOpen(cf, 0, nullptr, &info, p);
  VwStreamSection(nullptr, p);
  EXPECT_EQ(VwStreamRead(cf, p), 0);
  EXPECT_FALSE(first.calls.empty());
  second.setUser(p);
  const auto firstCount = first.calls.size();
  EXPECT_EQ(VwStreamRead(cf, p), -1);
  EXPECT_EQ(first.calls.size(), firstCount);
  EXPECT_FALSE(second.calls.empty());
  EXPECT_EQ(first.badUserWords + second.badUserWords, 0);
  BlockFile *back = nullptr;
  VwLocalDown(cf, &back, nullptr);
  VwFreeProc(p);
}

// ===========================================================================
// Several FilterProcs
// ===========================================================================

TEST(FilterProc, StreamsSideBySideDoNotShareState) {
  // Two streams over different documents, their calls interleaved, give
  // the same traces as each decoded alone.
  auto other = [] {
    Document d("05");
    d.ruler("..05B....L.......D").text("<BF=2>xyz" + stopRequest()).text("w");
    return d.bytes();
  };
  auto alone = [](std::vector<uint8_t> bytes) {
    Stream s(std::move(bytes));
    Probe probe;
    probe.answers = {0, 1, 0, 1};
    s.registerProbe(probe);
    s.decodeAll();
    return probe.calls;
  };
  const Trace refA = alone(richDocument()), refB = alone(other());
  Stream a(richDocument()), b(other());
  Probe pa, pb;
  pa.answers = pb.answers = {0, 1, 0, 1};
  a.registerProbe(pa);
  b.registerProbe(pb);
  a.open();
  b.open();
  b.section();
  a.section();
  int32_t ra = 0, rb = 0;
  for (int i = 0; i < 20 && (ra != -1 || rb != -1); ++i) {
    if (ra != -1) ra = a.read();
    if (rb != -1) rb = b.read();
  }
  EXPECT_EQ(pa.calls, refA);
  EXPECT_EQ(pb.calls, refB);
  EXPECT_EQ(pa.badUserWords + pb.badUserWords, 0);
}

// ===========================================================================
// The save area
// ===========================================================================

using Block = std::vector<uint8_t>;

Block getData(FilterProc *p) {
  Block b(VW_SAVE_AREA_SIZE, 0xCD);  // exactly 260 bytes on the heap
  VwGetData(b.data(), p);
  return b;
}

// The save area's layout: reserved word, subdocKind,
// subdocVariant, rulerText; numbers in native order.
Block saveArea(uint16_t kind, uint16_t variant, const std::string &ruler) {
  Block b(VW_SAVE_AREA_SIZE, 0);
  std::memcpy(b.data() + 4, &kind, 2);
  std::memcpy(b.data() + 6, &variant, 2);
  std::memcpy(b.data() + 8, ruler.c_str(), ruler.size() + 1);
  return b;
}

TEST(SaveArea, GetDataWritesExactly260Bytes) {
  Stream s(richDocument());
  s.open();
  Block b(300, 0xCD);
  VwGetData(b.data(), s.p);
  for (std::size_t i = 260; i < b.size(); ++i) EXPECT_EQ(b[i], 0xCD) << i;
  // Right after VwStreamOpen the save area is all zero (the filter data is
  // cleared).
  EXPECT_EQ(Block(b.begin(), b.begin() + 260), Block(260, 0));
}

TEST(SaveArea, HoldsTheSubdocumentAndTheRulerInItsLayout) {
  // After the first call of the rich document (ruler "..10L.....T" and
  // command BH=1, then a stop), the save area holds kind 1, variant 3 and the
  // ruler text.
  Stream s(richDocument());
  Probe probe;
  probe.answers = {0, 1};
  s.registerProbe(probe);
  s.open();
  s.section();
  ASSERT_EQ(s.read(), 0);
  EXPECT_EQ(getData(s.p), saveArea(1, 3, "..10L.....T"));
}

TEST(SaveArea, AHandMadeBlockIsAnnouncedByTheNextCall) {
  // A block the host builds by the layout: kind 2, variant 1 and a ruler,
  // put into a stream over an empty document. The call start announces the
  // subdocument and applies the ruler; the end closes the subdocument.
  Stream ref(Document("10").ruler("..10L.....T").bytes());
  Probe refProbe;
  ref.registerProbe(refProbe);
  ref.decodeAll();  // the ruler's calls as the record loop makes them

  Stream s(Document("10").bytes());
  Probe probe;
  s.registerProbe(probe);
  s.open();
  VwSetData(saveArea(2, 1, "..10L.....T").data(), s.p);
  EXPECT_EQ(s.read(), -1);
  Trace expected = {"BeginSubdocument 2 1", "SetAlignment 1", "SetMargins 1440 12240",
                    "SetIndents 0 0 0"};
  // The ruler's own calls follow the call start, as in the reference.
  const Trace &r = refProbe.calls;
  auto first = std::find(r.begin(), r.end(), "SetIndents 0 0 0");
  ASSERT_NE(first, r.end());
  expected.insert(expected.end(), first + 1, r.end() - 1);
  expected.push_back("SignalBreak 7 0 -> 0");
  expected.push_back("SignalBreak 2 0 -> 0");
  EXPECT_EQ(probe.calls, expected);
}

// What the host does between taking the block and giving it back.
struct RoundTripCase {
  const char *why;
  std::function<void(Stream &)> elsewhere;
  bool otherStream;  // restore into a second FilterProc and CharFile
};
const std::vector<RoundTripCase> kRoundTrips = {
    {"decodes on to the end: the subdocument is closed and another ruler is last",
     [](Stream &s) {
       while (s.read() != -1) {
       }
     },
     false},
    {"starts the document over with VwStreamOpen: the save area is cleared",
     [](Stream &s) { s.open(); }, false},
    {"starts over and decodes the first call again",
     [](Stream &s) {
       s.open();
       s.read();
     },
     false},
    {"overwrites the save area with a different hand-made block",
     [](Stream &s) { VwSetData(saveArea(4, 0, "..05B....L.......D").data(), s.p); }, false},
    {"restores into a second stream over the same document", [](Stream &) {}, true},
};

TEST(SaveArea, RoundTripRestoresTheSubdocumentAndTheRuler) {
  // Call 1 of the rich document opens subdocument (1, 3) under ruler 1 and
  // stops; the host tells the position and takes the save area. Call 2
  // begins by announcing both. After decoding elsewhere, seeking back and
  // restoring the block, the next call gives call 2's output again.
  for (const auto &c : kRoundTrips) {
    SCOPED_TRACE(c.why);
    Stream s(richDocument());
    Probe probe;
    probe.answers = {0, 1, 0, 1};  // break 6: go on; break 1: stop; ...
    s.registerProbe(probe);
    s.open();
    s.section();
    ASSERT_EQ(s.read(), 0);
    const uint32_t pos = s.tell();
    const Block block = getData(s.p);
    const auto start = probe.calls.size();
    ASSERT_EQ(s.read(), 0);
    const Trace second(probe.calls.begin() + static_cast<long>(start), probe.calls.end());
    // Guard the test's meaning: call 2 begins with the subdocument and
    // applies ruler 1 at its start.
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[0], "BeginSubdocument 1 3");
    EXPECT_TRUE(traceHas(second, "AddTabStop 1 0 32 1440"));

    c.elsewhere(s);
    Stream other(richDocument());
    Probe otherProbe;
    Stream &t = c.otherStream ? other : s;
    Probe &tp = c.otherStream ? otherProbe : probe;
    if (c.otherStream) {
      other.registerProbe(otherProbe);
      other.open();
    }
    tp.calls.clear();
    tp.answers = {0, 1};  // the answers call 2 got: break 7 (not used) and break 1 (stop)
    t.seek(pos);
    VwSetData(block.data(), t.p);
    EXPECT_EQ(t.tell(), pos);
    EXPECT_EQ(t.read(), 0);
    EXPECT_EQ(tp.calls, second);
    EXPECT_EQ(getData(t.p), getData(s.p)) << "the save area after the call is that of call 2";
  }
}

TEST(SaveArea, SetDataChangesNoOtherField) {
  // A block taken from a document with margin base 5 (720 twips) given to a
  // stream of a document with margin base 10 (1440): the next call announces
  // the block's subdocument and ruler but margins from its own header; and
  // only the 260 bytes of the save area differ in the FilterProc.
  Stream src(Document("05").ruler("..05B....L.......D").text("<BF=2>x" + stopRequest()).text("y").bytes());
  Probe srcProbe;
  srcProbe.answers = {0, 1};
  src.registerProbe(srcProbe);
  src.open();
  ASSERT_EQ(src.read(), 0);
  const Block block = getData(src.p);
  EXPECT_EQ(block, saveArea(2, 1, "..05B....L.......D"));

  Stream s(Document("10").text("z").bytes());
  Probe probe;
  s.registerProbe(probe);
  s.open();
  const auto before = frameBytes(s.p);
  VwSetData(block.data(), s.p);
  auto after = frameBytes(s.p);
  EXPECT_EQ(Block(after.begin(), after.begin() + 260), block);
  std::copy(before.begin(), before.begin() + 260, after.begin());
  EXPECT_EQ(after, before) << "VwSetData touched more than the save area";
  EXPECT_EQ(s.read(), -1);
  ASSERT_GE(probe.calls.size(), 3u);
  EXPECT_EQ(probe.calls[0], "BeginSubdocument 2 1");
  EXPECT_EQ(probe.calls[1], "SetAlignment 1");
  EXPECT_EQ(probe.calls[2], "SetMargins 1440 12240");
}

TEST(SaveArea, GetDataChangesNothingAndTheBlockIsNotValidated) {
  // VwGetData leaves the FilterProc as it was; VwSetData takes any bytes,
  // even a ruler text without a NUL in the block (the filter keeps a NUL
  // within rulerText by its own means or reads no further than the field).
  Stream s(richDocument());
  Probe probe;
  s.registerProbe(probe);
  s.open();
  const auto before = frameBytes(s.p);
  getData(s.p);
  EXPECT_EQ(frameBytes(s.p), before);
  Block odd(VW_SAVE_AREA_SIZE, 'T');  // kind and variant 0x5454, 252 'T's
  VwSetData(odd.data(), s.p);
  EXPECT_EQ(getData(s.p), odd);
}

TEST(SaveArea, StreamOpenClearsABlockCopiedInBeforeIt) {
  // Lifecycle step 4: a save area given before VwStreamOpen is cleared with
  // the filter data; routines and user words stay.
  Stream s(Document("10").text("q").bytes());
  Probe probe;
  s.registerProbe(probe);
  VwSetData(saveArea(1, 3, "..10L.....T").data(), s.p);
  s.open();
  EXPECT_EQ(getData(s.p), Block(260, 0));
  s.section();
  EXPECT_EQ(s.read(), -1);
  const Trace expected = {"SetSectionKind 0",  "SetAlignment 1", "SetMargins 1440 12240",
                          "SetIndents 0 0 0", "EmitChar 113",   "SignalBreak 2 0 -> 0"};
  EXPECT_EQ(probe.calls, expected);
  EXPECT_EQ(probe.badUserWords, 0);
}

}  // namespace
