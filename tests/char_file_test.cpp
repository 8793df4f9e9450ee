// The CharFile, driven as the
// decoder drives it: the inline get-byte step over the exported vxfilbuf,
// VwCharSeek and VwCharTell, against a memory BlockFile whose log shows
// every operation the reader makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The get-byte step itself (vs_m11::getByte): inline in the filter's
// header, calling the exported vxfilbuf when the buffer is dry.
#include "../filter/vs_m11/char_file.h"
#include "memory_block_file.h"
#include "recording_host.h"

namespace {

using m11test::MemoryBlockFile;
using Log = std::vector<std::string>;

constexpr uint32_t kSize = 5000;

// Bytes that differ from their neighbours and from the bytes 256 and 2048
// places away, so a reader off by any such amount returns a wrong value.
std::vector<uint8_t> pattern(std::size_t n) {
  std::vector<uint8_t> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 131 + (i >> 8) * 7 + (i >> 11) * 3 + 1);
  return b;
}
const std::vector<uint8_t> kData = pattern(kSize);

int32_t byteAt(uint32_t offset) { return offset < kSize ? kData[offset] : -1; }

// A CharFile over a memory file, as VwBlockToChar gives it.
struct Reader {
  MemoryBlockFile file;
  CharFile *cf = nullptr;

  explicit Reader(std::vector<uint8_t> bytes = kData, uint32_t position = 0) : file(std::move(bytes)) {
    file.position = position;
    cf = VwBlockToChar(file.bf());
    EXPECT_NE(cf, nullptr);
  }
  ~Reader() { EXPECT_EQ(VwCharToBlock(cf), file.bf()); }
  Reader(const Reader &) = delete;
  Reader &operator=(const Reader &) = delete;

  int32_t get() { return vs_m11::getByte(cf); }
  uint32_t tell() { return VwCharTell(cf); }
  int32_t seek(int32_t offset, int32_t origin) { return VwCharSeek(cf, offset, origin); }
  // The log since the last take(), then cleared.
  Log take() {
    Log l = std::move(file.log);
    file.log.clear();
    return l;
  }
  // n get-bytes from where the reader stands, each checked against the file.
  void skip(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t at = tell();
      ASSERT_EQ(get(), byteAt(at)) << "at " << at;
    }
  }
};

std::string readLog(uint32_t n) { return "read 2048 -> " + std::to_string(n); }
std::string tellLog(uint32_t p) { return "tell -> " + std::to_string(p); }
std::string seekLog(int32_t origin, int32_t offset) {
  return "seek " + std::to_string(origin) + " " + std::to_string(offset);
}

// ===========================================================================
// Creation, release and the host's entry points
// ===========================================================================

TEST(CharFile, WrappingAndUnwrappingMakeNoBlockFileCall) {
  MemoryBlockFile file(kData);
  CharFile *cf = VwBlockToChar(file.bf());
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(VwCharTell(cf), 0u) << "a fresh CharFile stands at offset 0";
  EXPECT_EQ(VwCharToBlock(cf), file.bf());
  EXPECT_TRUE(file.log.empty());
  EXPECT_EQ(file.closes, 0);
}

TEST(CharFile, LocalDownHandsBackTheVeryBlockFileUnclosed) {
  MemoryBlockFile file(kData);
  FilterProc *p = VwAllocProc();
  ASSERT_NE(p, nullptr);
  CharFile *cf = nullptr;
  VwLocalUp(file.bf(), &cf, p);
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(vs_m11::getByte(cf), kData[0]);
  EXPECT_EQ(vs_m11::getByte(cf), kData[1]);
  file.log.clear();
  BlockFile *back = nullptr;
  int ignored = 0;
  VwLocalDown(cf, &back, &ignored);
  EXPECT_EQ(back, file.bf());
  EXPECT_EQ(file.closes, 0);
  EXPECT_TRUE(file.log.empty()) << "VwLocalDown makes no BlockFile call";
  VwFreeProc(p);
}

// ===========================================================================
// Refill: the block file is read in 2048-byte pieces from where the reader
// needs it, wherever the block file stands.
// ===========================================================================

TEST(Refill, FiveThousandBytesComeInThreeReads) {
  Reader r;
  for (uint32_t i = 0; i < kSize; ++i) {
    const int32_t b = r.get();
    ASSERT_EQ(b, kData[i]) << "byte " << i;
    ASSERT_EQ(r.tell(), i + 1);
    const Log log = r.take();
    if (i == 0) {
      EXPECT_EQ(log, (Log{tellLog(0), readLog(2048)}));
    } else if (i == 2048) {
      EXPECT_EQ(log, (Log{tellLog(2048), readLog(2048)}));
    } else if (i == 4096) {
      EXPECT_EQ(log, (Log{tellLog(4096), readLog(904)}));
    } else {
      ASSERT_TRUE(log.empty()) << "byte " << i << " made a BlockFile call";
    }
  }
  // The 5001st get-byte finds nothing, and so does every later one: each
  // tries another read at the same offset.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.get(), -1);
    EXPECT_EQ(r.take(), (Log{tellLog(5000), readLog(0)}));
  }
}

struct StandingCase {
  uint32_t position;
  bool failTell;
  Log firstLog;
  const char *why;
};
const std::vector<StandingCase> kStanding = {
    {0, false, {tellLog(0), readLog(2048)}, "at offset 0: no seek needed"},
    {1234, false, {tellLog(1234), seekLog(0, 0), readLog(2048)}, "in the middle: sought to 0 first"},
    {5000, false, {tellLog(5000), seekLog(0, 0), readLog(2048)}, "at the end of the file"},
    {99999, false, {tellLog(99999), seekLog(0, 0), readLog(2048)}, "beyond the end of the file"},
    {0, true, {"tell -> fail", seekLog(0, 0), readLog(2048)}, "a failing tell counts as standing elsewhere"},
};

TEST(Refill, TheFirstGetByteReadsOffsetZeroWhereverTheBlockFileStands) {
  for (const auto &c : kStanding) {
    SCOPED_TRACE(c.why);
    Reader r(kData, c.position);
    EXPECT_TRUE(r.take().empty()) << "VwBlockToChar touched the block file";
    r.file.failTell = c.failTell;
    EXPECT_EQ(r.get(), kData[0]);
    EXPECT_EQ(r.take(), c.firstLog);
    r.file.failTell = false;
    r.skip(3000);
  }
}

struct MovedCase {
  uint32_t moveTo;
  bool failTell;
  Log refillLog;
  const char *why;
};
const std::vector<MovedCase> kMoved = {
    {3000, false, {tellLog(3000), seekLog(0, 2048), readLog(2048)}, "moved forwards"},
    {0, false, {tellLog(0), seekLog(0, 2048), readLog(2048)}, "moved back to the start"},
    {kSize, false, {tellLog(kSize), seekLog(0, 2048), readLog(2048)}, "moved to the end"},
    {2048, false, {tellLog(2048), readLog(2048)}, "moved away and back again: no seek"},
    {77, true, {"tell -> fail", seekLog(0, 2048), readLog(2048)}, "moved, and tell fails"},
};

TEST(Refill, ABlockFileMovedBehindTheReadersBackIsPutBack) {
  // The host (or another reader) moves the block file while the reader
  // works through its buffer; the next refill finds it elsewhere and seeks
  // to where the reader needs it.
  for (const auto &c : kMoved) {
    SCOPED_TRACE(c.why);
    Reader r;
    r.skip(10);
    r.file.position = c.moveTo;
    r.skip(2048 - 10);
    r.take();
    r.file.failTell = c.failTell;
    EXPECT_EQ(r.get(), kData[2048]);
    EXPECT_EQ(r.take(), c.refillLog);
    r.file.failTell = false;
    r.skip(kSize - 2049);
    EXPECT_EQ(r.get(), -1);
  }
}

TEST(Refill, TwoReadersOverOneBlockFileEachGetTheirOwnBytes) {
  // Two CharFiles share a BlockFile and read in turns at different places;
  // each refill puts the block file where its reader needs it.
  MemoryBlockFile file(kData);
  CharFile *a = VwBlockToChar(file.bf());
  CharFile *b = VwBlockToChar(file.bf());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(VwCharSeek(b, 1500, 0), 0);
  for (uint32_t i = 0; i < 3500; ++i) {
    ASSERT_EQ(vs_m11::getByte(a), byteAt(i)) << "a at " << i;
    ASSERT_EQ(vs_m11::getByte(b), byteAt(1500 + i)) << "b at " << 1500 + i;
  }
  EXPECT_EQ(vs_m11::getByte(b), -1);
  EXPECT_EQ(VwCharToBlock(a), file.bf());
  EXPECT_EQ(VwCharToBlock(b), file.bf());
}

TEST(Refill, DataAppendedAfterTheEndIsPickedUp) {
  Reader r;
  r.skip(kSize);
  EXPECT_EQ(r.get(), -1);
  EXPECT_EQ(r.get(), -1);
  r.file.data.push_back(0x42);
  r.file.data.push_back(0x43);
  EXPECT_EQ(r.get(), 0x42);
  EXPECT_EQ(r.get(), 0x43);
  EXPECT_EQ(r.get(), -1);
}

TEST(Refill, AnEmptyFileGivesMinusOneAtOnce) {
  Reader r(std::vector<uint8_t>{});
  EXPECT_EQ(r.get(), -1);
  EXPECT_EQ(r.take(), (Log{tellLog(0), readLog(0)}));
  EXPECT_EQ(r.get(), -1);
}

// ===========================================================================
// The end of the data: count must not wrap
// ===========================================================================

struct EndCase {
  uint32_t fileSize;
  uint32_t extraGets;  // get-bytes after the first -1
  const char *why;
};
const std::vector<EndCase> kEnds = {
    {kSize, 40000, "more failed get-bytes than a 16-bit count can go below zero"},
    {kSize, 70000, "more failed get-bytes than a 16-bit count has values"},
    {0, 70000, "an empty file"},
    {2048, 70000, "a file that ends exactly at a buffer boundary"},
    {1, 33000, "a file of one byte"},
};

TEST(EndOfData, EveryGetByteThereReturnsMinusOneAndASeekRecovers) {
  // The record loop may ask for a whole declared record of bytes past the
  // end of a truncated file; each must be -1, none may wrap the count into
  // the buffer again, and a seek afterwards reads the right bytes.
  for (const auto &c : kEnds) {
    SCOPED_TRACE(c.why);
    Reader r(pattern(c.fileSize));
    for (uint32_t i = 0; i < c.fileSize; ++i) ASSERT_EQ(r.get(), r.file.data[i]);
    ASSERT_EQ(r.get(), -1);
    uint32_t notEnd = 0;
    for (uint32_t i = 0; i < c.extraGets; ++i) {
      if (r.get() != -1) ++notEnd;
      if (r.file.log.size() > 1000) r.file.log.clear();
    }
    EXPECT_EQ(notEnd, 0u) << "get-bytes after the end that returned a byte";
    r.take();
    if (c.fileSize > 0) {
      EXPECT_EQ(r.seek(0, 0), 0);
      EXPECT_EQ(r.tell(), 0u);
      EXPECT_EQ(r.get(), r.file.data[0]);
      EXPECT_EQ(r.seek(static_cast<int32_t>(c.fileSize - 1), 0), 0);
      EXPECT_EQ(r.get(), r.file.data[c.fileSize - 1]);
      EXPECT_EQ(r.get(), -1);
    }
    // And data appended after all that is found at its offset.
    r.file.data.push_back(0x99);
    EXPECT_EQ(r.seek(static_cast<int32_t>(c.fileSize), 0), 0);
    EXPECT_EQ(r.get(), 0x99);
  }
}

TEST(EndOfData, AfterManyFailuresTheRefillStillReadsAtTheEnd) {
  // Without a seek: the failed attempts do not move the offset the reader
  // reads at, so bytes appended later are those it returns next.
  Reader r;
  r.skip(kSize);
  for (int i = 0; i < 70000; ++i) ASSERT_EQ(r.get(), -1);
  r.take();
  r.file.data.push_back(0x5A);
  EXPECT_EQ(r.get(), 0x5A);
  EXPECT_EQ(r.take(), (Log{tellLog(kSize), readLog(1)}));
}

// ===========================================================================
// Seek and tell
// ===========================================================================

constexpr int32_t kFresh = -1;  // no get-byte before the seek

struct SeekCase {
  const char *why;
  int32_t before;  // get-bytes from offset 0 before the seek, or kFresh
  int32_t offset;
  int32_t origin;
  int32_t result;
  uint32_t target;  // VwCharTell right after the seek
  Log seekOps;      // BlockFile operations the seek makes
  Log nextOps;      // those of the get-byte after it
};

const std::vector<SeekCase> kSeeks = {
    // Origin 0 and the buffer's bounds.
    {"fresh reader: its empty buffer holds nothing, so offset 0 is sought", kFresh, 0, 0, 0, 0,
     {seekLog(0, 0)}, {tellLog(0), readLog(2048)}},
    {"forwards inside the buffer: no BlockFile call", 1, 1000, 0, 0, 1000, {}, {}},
    {"backwards inside the buffer: no BlockFile call", 1500, 10, 0, 0, 10, {}, {}},
    {"to bufferOffset itself", 1500, 0, 0, 0, 0, {}, {}},
    {"to the last byte of the buffer", 1, 2047, 0, 0, 2047, {}, {}},
    {"to bufferOffset + bufferLength: first offset past the buffer", 1, 2048, 0, 0, 2048,
     {seekLog(0, 2048)}, {tellLog(2048), readLog(2048)}},
    {"just before a second buffer", 2049, 2047, 0, 0, 2047, {seekLog(0, 2047)},
     {tellLog(2047), readLog(2048)}},
    {"the last byte of a second buffer", 2049, 4095, 0, 0, 4095, {}, {}},
    {"inside a short last buffer", 4097, 4999, 0, 0, 4999, {}, {}},
    {"past the end of the file", 1, 100000, 0, 0, 100000, {seekLog(0, 100000)},
     {tellLog(100000), readLog(0)}},
    {"a negative offset from the start is a large unsigned target", 1, -5, 0, 0, 0xFFFFFFFBu,
     {seekLog(0, -5)}, {tellLog(0xFFFFFFFBu), readLog(0)}},
    {"from the end state, back into the file", 5001, 4999, 0, 0, 4999, {seekLog(0, 4999)},
     {tellLog(4999), readLog(1)}},
    // Other origins behave like origin 0.
    {"origin 5 inside the buffer", 1, 1000, 5, 0, 1000, {}, {}},
    {"origin 5 outside the buffer: sought from the start", 1, 3000, 5, 0, 3000, {seekLog(0, 3000)},
     {tellLog(3000), readLog(2000)}},
    {"origin 3", 1, 20, 3, 0, 20, {}, {}},
    {"origin -1 (low 16 bits 65535, signed)", 1, 1000, 0xFFFF, 0, 1000, {}, {}},
    {"origin -2", 1, 1000, -2, 0, 1000, {}, {}},
    {"origin 0x10000: low 16 bits 0", 1, 3000, 0x10000, 0, 3000, {seekLog(0, 3000)},
     {tellLog(3000), readLog(2000)}},
    // Origin 1.
    {"origin 1, -1 after three bytes: offset 2", 3, -1, 1, 0, 2, {}, {}},
    {"origin 1, +100 after three bytes", 3, 100, 1, 0, 103, {}, {}},
    {"origin 1, 0: stays", 700, 0, 1, 0, 700, {}, {}},
    {"origin 1 on a fresh reader: from offset 0", kFresh, 4000, 1, 0, 4000, {seekLog(0, 4000)},
     {tellLog(4000), readLog(1000)}},
    {"origin 1 to the first offset past the buffer", 1, 2047, 1, 0, 2048, {seekLog(0, 2048)},
     {tellLog(2048), readLog(2048)}},
    {"origin 1 wraps around below 0", 2, -3, 1, 0, 0xFFFFFFFFu, {seekLog(0, -1)},
     {tellLog(0xFFFFFFFFu), readLog(0)}},
    {"origin 0x00020001: low 16 bits 1", 3, -1, 0x00020001, 0, 2, {}, {}},
    // Origin 2: the block file is sought from its end and told.
    {"origin 2, 0: the end of the file", 1, 0, 2, 0, 5000,
     {seekLog(2, 0), tellLog(5000), seekLog(0, 5000)}, {tellLog(5000), readLog(0)}},
    {"origin 2, -10, outside the buffer", 1, -10, 2, 0, 4990,
     {seekLog(2, -10), tellLog(4990), seekLog(0, 4990)}, {tellLog(4990), readLog(10)}},
    {"origin 2, -10, inside the last buffer: only the end seek and tell", 4097, -10, 2, 0, 4990,
     {seekLog(2, -10), tellLog(4990)}, {}},
    {"origin 2, to bufferOffset of the last buffer", 4097, -904, 2, 0, 4096,
     {seekLog(2, -904), tellLog(4096)}, {}},
    {"origin 2, 0, with the last buffer: one past it", 4097, 0, 2, 0, 5000,
     {seekLog(2, 0), tellLog(5000), seekLog(0, 5000)}, {tellLog(5000), readLog(0)}},
    {"origin 2, +100: beyond the end", 1, 100, 2, 0, 5100,
     {seekLog(2, 100), tellLog(5100), seekLog(0, 5100)}, {tellLog(5100), readLog(0)}},
    {"origin 2 to the start, inside the first buffer", 1, -5000, 2, 0, 0,
     {seekLog(2, -5000), tellLog(0)}, {}},
    {"origin 0x00010002: low 16 bits 2", 1, -10, 0x00010002, 0, 4990,
     {seekLog(2, -10), tellLog(4990), seekLog(0, 4990)}, {tellLog(4990), readLog(10)}},
};

TEST(Seek, TargetsLogsAndTheBytesThatFollow) {
  for (const auto &c : kSeeks) {
    SCOPED_TRACE(c.why);
    Reader r;
    if (c.before != kFresh) {
      for (int32_t i = 0; i < c.before; ++i) r.get();
    }
    r.take();
    EXPECT_EQ(r.seek(c.offset, c.origin), c.result);
    EXPECT_EQ(r.tell(), c.target) << "VwCharTell right after the seek";
    EXPECT_EQ(r.take(), c.seekOps);
    EXPECT_EQ(r.get(), byteAt(c.target));
    EXPECT_EQ(r.take(), c.nextOps);
    // The bytes after it, across the next buffer boundary.
    if (c.target < kSize) {
      EXPECT_EQ(r.tell(), c.target + 1);
      for (uint32_t at = c.target + 1; at < kSize && at < c.target + 2100; ++at) {
        ASSERT_EQ(r.get(), byteAt(at)) << "at " << at;
      }
    }
  }
}

TEST(Seek, ABackwardsSeekInsideTheBufferThenReadsOnToItsEndWithoutACall) {
  Reader r;
  r.skip(2000);
  r.take();
  ASSERT_EQ(r.seek(5, 0), 0);
  r.skip(2048 - 5);
  EXPECT_TRUE(r.take().empty());
  EXPECT_EQ(r.get(), kData[2048]);
  EXPECT_EQ(r.take(), (Log{tellLog(2048), readLog(2048)}));
}

TEST(Seek, AfterAnOriginTwoSeekInsideTheBufferTheRefillPutsTheBlockFileBack) {
  // The seek from the end moved the block file to 4990 while the reader
  // kept its buffer; at the end of the buffer the refill tells 4990, not
  // 5000, and seeks to 5000 before it reads.
  Reader r;
  r.skip(4097);
  ASSERT_EQ(r.seek(-10, 2), 0);
  r.skip(10);
  r.take();
  EXPECT_EQ(r.get(), -1);
  EXPECT_EQ(r.take(), (Log{tellLog(4990), seekLog(0, 5000), readLog(0)}));
}

struct SeekFailCase {
  const char *why;
  int32_t before;
  bool failSeek, failTell;
  int32_t offset, origin;
  int32_t result;
  uint32_t tellAfter;
  Log seekOps;
  Log nextOps;  // of the get-byte after the failure is cleared
};
const std::vector<SeekFailCase> kSeekFails = {
    {"failed seek outside the buffer: -1, and the target is kept", 1, true, false, 3000, 0, -1, 3000,
     {seekLog(0, 3000)}, {tellLog(2048), seekLog(0, 3000), readLog(2000)}},
    {"failed seek on a fresh reader", kFresh, true, false, 0, 0, -1, 0, {seekLog(0, 0)},
     {tellLog(0), readLog(2048)}},
    {"failed seek with origin 1 outside the buffer", 1, true, false, 2999, 1, -1, 3000,
     {seekLog(0, 3000)}, {tellLog(2048), seekLog(0, 3000), readLog(2000)}},
    {"a seek inside the buffer needs no BlockFile call, so cannot fail", 1, true, false, 1000, 0, 0,
     1000, {}, {}},
    {"origin 2: the seek from the end fails; the reader is unchanged", 1, true, false, -10, 2, -1, 1,
     {seekLog(2, -10)}, {}},
    {"origin 2: the tell after it fails; the reader is unchanged", 1, false, true, -10, 2, -1, 1,
     {seekLog(2, -10), "tell -> fail"}, {}},
};

TEST(Seek, Failures) {
  for (const auto &c : kSeekFails) {
    SCOPED_TRACE(c.why);
    Reader r;
    if (c.before != kFresh) {
      for (int32_t i = 0; i < c.before; ++i) r.get();
    }
    r.take();
    r.file.failSeek = c.failSeek;
    r.file.failTell = c.failTell;
    EXPECT_EQ(r.seek(c.offset, c.origin), c.result);
    EXPECT_EQ(r.tell(), c.tellAfter);
    EXPECT_EQ(r.take(), c.seekOps);
    r.file.failSeek = r.file.failTell = false;
    EXPECT_EQ(r.get(), byteAt(c.tellAfter));
    EXPECT_EQ(r.take(), c.nextOps);
    for (uint32_t at = c.tellAfter + 1; at < kSize && at < c.tellAfter + 2100; ++at) {
      ASSERT_EQ(r.get(), byteAt(at)) << "at " << at;
    }
  }
}

// ===========================================================================
// Failed reads: like the end of the file, and retried at the same offset
// ===========================================================================

struct ReadFailCase {
  int failReadAfter;  // index of the read that fails
  uint32_t at;        // the offset where get-byte returns -1
  const char *why;
};
const std::vector<ReadFailCase> kReadFails = {
    {0, 0, "the very first read"},
    {1, 2048, "in the middle of the file"},
    {2, 4096, "the read of the short last piece"},
};

TEST(FailedRead, GivesMinusOneAndTheNextGetByteTriesAgain) {
  for (const auto &c : kReadFails) {
    SCOPED_TRACE(c.why);
    Reader r;
    r.file.failReadAfter = c.failReadAfter;
    r.skip(c.at);
    r.take();
    EXPECT_EQ(r.get(), -1);
    EXPECT_EQ(r.take(), (Log{tellLog(c.at), "read 2048 -> fail"}));
    // The failing read was a single one: the next attempt, at the same
    // offset, succeeds, and reading goes on to the end.
    EXPECT_EQ(r.get(), kData[c.at]);
    EXPECT_EQ(r.take(), (Log{tellLog(c.at), readLog(std::min<uint32_t>(2048, kSize - c.at))}));
    r.skip(kSize - c.at - 1);
    EXPECT_EQ(r.get(), -1);
  }
}

TEST(FailedRead, AReadThatAlwaysFailsIsAnEndThatASeekLeaves) {
  Reader r;
  r.skip(100);
  ASSERT_EQ(r.seek(3000, 0), 0);
  r.file.failRead = true;
  for (int i = 0; i < 40000; ++i) ASSERT_EQ(r.get(), -1);
  r.file.failRead = false;
  r.take();
  ASSERT_EQ(r.seek(10, 0), 0);
  EXPECT_EQ(r.tell(), 10u);
  EXPECT_EQ(r.get(), kData[10]);
  r.skip(kSize - 11);
  EXPECT_EQ(r.get(), -1);
}

// ===========================================================================
// A host whose read reports more bytes than asked for
// ===========================================================================

TEST(OverstatedCount, TheReaderStaysInsideItsBuffer) {
  // The host claims 100 bytes more than the 2048 asked for. The reader takes
  // no more than its 2048-byte buffer holds: after 2048 bytes it refills,
  // and an offset past 2048 is not treated as inside the buffer.
  Reader r;
  r.file.reportTooMany = true;
  r.skip(2048);
  EXPECT_EQ(r.take(), (Log{tellLog(0), readLog(2048)}));
  EXPECT_EQ(r.tell(), 2048u);
  EXPECT_EQ(r.get(), kData[2048]);
  EXPECT_EQ(r.take(), (Log{tellLog(2048), readLog(2048)}));
  // Inside the second buffer (2048 to 4095) and just past its real end.
  ASSERT_EQ(r.seek(4095, 0), 0);
  EXPECT_TRUE(r.take().empty());
  ASSERT_EQ(r.seek(4096 + 50, 0), 0);
  EXPECT_EQ(r.take(), (Log{seekLog(0, 4146)})) << "an offset past 2048 bytes counted as buffered";
}

TEST(OverstatedCount, ReadingToTheEndNeverGoesPastTheBuffer) {
  // To the end of the file: no more than 2048 bytes come from any one read,
  // every read asks for 2048, and the reader reaches -1 (the sanitizer build
  // catches any byte taken from outside the buffer).
  Reader r;
  r.file.reportTooMany = true;
  uint32_t bytes = 0;
  uint32_t sinceRead = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::size_t logBefore = r.file.log.size();
    const int32_t b = r.get();
    if (r.file.log.size() != logBefore) sinceRead = 0;
    if (b == -1) break;
    ++bytes;
    ++sinceRead;
    ASSERT_LE(sinceRead, 2048u) << "more than 2048 bytes from one read";
    ASSERT_LE(r.tell(), 3u * 2048u);
  }
  EXPECT_EQ(r.get(), -1);
  EXPECT_LE(bytes, 3u * 2048u);
  EXPECT_GE(bytes, kSize);
  for (const auto &line : r.file.log) {
    if (line.rfind("read ", 0) == 0) {
      EXPECT_EQ(line.rfind("read 2048 ", 0), 0u) << line;
    }
  }
}

// ===========================================================================
// A model of the CharFile's bookkeeping, run against a long deterministic mix
// of seeks (all origins) and runs of get-bytes: every result, every told
// position and the exact BlockFile log must agree.
// ===========================================================================

class Model {
 public:
  uint32_t pos = 0, bufOff = 0, bufLen = 0, filePos = 0;
  bool atEnd = false;  // the last get-byte returned -1 (VwCharTell not relied on)

  int32_t get(Log &log) {
    if (!atEnd && pos >= bufOff && pos < bufOff + bufLen) return kData[pos++];
    const uint32_t at = atEnd ? bufOff : bufOff + bufLen;  // refill offset
    log.push_back(tellLog(filePos));
    if (filePos != at) {
      log.push_back(seekLog(0, static_cast<int32_t>(at)));
      filePos = at;
    }
    const uint32_t n = at < kSize ? std::min<uint32_t>(2048, kSize - at) : 0;
    log.push_back(readLog(n));
    filePos += n;
    bufOff = at;
    bufLen = n;
    if (n == 0) {
      atEnd = true;
      return -1;
    }
    atEnd = false;
    pos = at + 1;
    return kData[at];
  }
  void seek(uint32_t target, int32_t origin, int32_t offset, Log &log) {
    if (origin == 2) {
      log.push_back(seekLog(2, offset));
      log.push_back(tellLog(target));
      filePos = target;
    }
    atEnd = false;
    if (target >= bufOff && target - bufOff < bufLen) {
      pos = target;
      return;
    }
    log.push_back(seekLog(0, static_cast<int32_t>(target)));
    filePos = target;
    bufOff = pos = target;
    bufLen = 0;
  }
};

TEST(Seek, AgreesWithItsBookkeepingOverALongMix) {
  Reader r;
  Model m;
  uint32_t seed = 12345;
  auto rnd = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    Log expected;
    const uint32_t kind = rnd(m.atEnd ? 2 : 4);
    if (kind == 0 || kind == 1) {
      // A seek: from the start, or from the end (origin 2).
      const bool fromEnd = kind == 1;
      const int32_t offset = fromEnd ? -static_cast<int32_t>(rnd(5100)) + 60
                                     : static_cast<int32_t>(rnd(5200));
      const uint32_t target = fromEnd ? static_cast<uint32_t>(static_cast<int32_t>(kSize) + offset)
                                      : static_cast<uint32_t>(offset);
      m.seek(target, fromEnd ? 2 : 0, offset, expected);
      ASSERT_EQ(r.seek(offset, fromEnd ? 2 : 0), 0);
      ASSERT_EQ(r.tell(), target);
    } else if (kind == 2) {
      // From the current position (never right after a -1).
      const int32_t delta = static_cast<int32_t>(rnd(4200)) - 2100;
      const int64_t t = static_cast<int64_t>(m.pos) + delta;
      const int32_t d = t < 0 ? -static_cast<int32_t>(m.pos) : delta;
      const uint32_t target = m.pos + static_cast<uint32_t>(d);
      m.seek(target, 1, d, expected);
      ASSERT_EQ(r.seek(d, 1), 0);
      ASSERT_EQ(r.tell(), target);
    } else {
      const uint32_t n = 1 + rnd(3000);
      for (uint32_t i = 0; i < n; ++i) {
        const int32_t want = m.get(expected);
        ASSERT_EQ(r.get(), want) << "get " << i;
        if (want == -1) break;
        ASSERT_EQ(r.tell(), m.pos);
      }
    }
    ASSERT_EQ(r.take(), expected);
  }
}

}  // namespace
