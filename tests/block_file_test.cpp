// The block file utilities:
// VwBlockRead, VwBlockSeek, VwBlockTell, VwBlockClose, the related-file
// open VwBlockOpen with its base names, VwCharBlockOpen and
// VwCharBlockClose, SUAlloc; and what every allocating entry point does
// when memory runs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../filter/vs_m11/char_file.h"  // vs_m11::getByte, to read a CharFile
#include "memory_block_file.h"
#include "under_sanitizer.h"

// ---------------------------------------------------------------------------
// Memory that runs out on request: this program's malloc and calloc, which
// the library's calls reach too, fail every request of at least gFailFrom
// bytes while gFailFrom is not 0. (calloc as well: a compiler may turn the
// malloc and memset of SUAlloc into one calloc.) Not under
// AddressSanitizer, which owns the allocator.
// ---------------------------------------------------------------------------
#ifdef M11_UNDER_ASAN
#define M11_FAILING_MALLOC 0
#else
#define M11_FAILING_MALLOC 1
// glibc's own allocator entry points. The replacements below forward to them, since calling malloc
// from inside malloc would recurse without end.
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
namespace {
// Smallest request size that is refused; 0 switches refusal off. Zero is set before any
// constructor runs, so allocations made during program start go through normally.
std::size_t gFailFrom = 0;
// Counts refused requests. A test checks it after the call, to prove that a null result came from
// a refusal and not from some other failure path.
int gFailed = 0;
}  // namespace
extern "C" void *malloc(std::size_t size) noexcept {
  if (gFailFrom != 0 && size >= gFailFrom) {
    ++gFailed;
    return nullptr;
  }
  return __libc_malloc(size);
}
extern "C" void *calloc(std::size_t count, std::size_t size) noexcept {
  // Asks whether count * size reaches gFailFrom without forming the product: the limit is divided
  // by count, rounded up. With gFailFrom 1000 and count 3 it is (1000 + 2) / 3 = 334, so 3 * 334 =
  // 1002 is refused and 3 * 333 = 999 passes. The test of count comes first because it guards the
  // division.
  if (gFailFrom != 0 && count != 0 && size >= (gFailFrom + count - 1) / count) {
    ++gFailed;
    return nullptr;
  }
  return __libc_calloc(count, size);
}
#endif

namespace {

using m11test::MemoryBlockFile;
using Log = std::vector<std::string>;

// Test data in which a misplaced read shows up. As 37 is odd, any 256 bytes of one block differ
// from each other, and i >> 8 shifts each following block, so a slip of exactly 256 is visible
// too: b[0] is 1, b[1] is 38 and b[256] is 2, not 1 again. Different seeds keep two files apart.
std::vector<uint8_t> pattern(std::size_t n, unsigned seed = 1) {
  std::vector<uint8_t> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 37 + (i >> 8) + seed);
  return b;
}

// ===========================================================================
// VwBlockRead
// ===========================================================================

struct ReadCase {
  uint32_t fileSize, position;
  uint16_t size;
  // failRead makes the host's read fail; overstate makes it claim more bytes than it delivered,
  // while the log still shows the true number.
  bool failRead, overstate;
  int32_t result;
  uint16_t count;
  // The single host call expected, as the size asked for and the bytes really delivered.
  std::string log;
  const char *why;
};
const std::vector<ReadCase> kReads = {
    {60, 0, 100, false, false, 0, 60, "read 100 -> 60", "size 100 on a file of 60 bytes"},
    {60, 0, 60, false, false, 0, 60, "read 60 -> 60", "exactly the file"},
    {60, 0, 0, false, false, 0, 0, "read 0 -> 0", "size 0"},
    {60, 60, 100, false, false, 0, 0, "read 100 -> 0", "at the end of the file: count 0, still success"},
    {5000, 1000, 2048, false, false, 0, 2048, "read 2048 -> 2048", "from where the file stands"},
    {70000, 0, 65535, false, false, 0, 65535, "read 65535 -> 65535",
     "the largest size, widened without sign"},
    {60, 0, 100, true, false, -1, 0, "read 100 -> fail",
     "a failed read: -1, and the count of the wrapper's own 0 is written"},
    {60, 0, 100, false, true, 0, 200, "read 100 -> 60", "the host's count is passed on as it is"},
    {70000, 0, 65535, false, true, 0, 99, "read 65535 -> 65535",
     "only the low 16 bits of the host's count: 65635 gives 99"},
};

// Each row runs on a fresh file, so position, log and failure switches never carry over.
TEST(BlockRead, ResultCountAndBytes) {
  for (const auto &c : kReads) {
    SCOPED_TRACE(c.why);
    MemoryBlockFile file(pattern(c.fileSize));
    file.position = c.position;
    file.failRead = c.failRead;
    file.reportTooMany = c.overstate;
    // The 16 bytes beyond the requested size and the 0xEE fill reveal a write past the end, or
    // past what the file could supply.
    std::vector<uint8_t> dest(static_cast<std::size_t>(c.size) + 16, 0xEE);
    // A value no row expects, so a count that is never stored is noticed even where 0 is the right
    // answer.
    uint16_t count = 0xBEEF;
    EXPECT_EQ(VwBlockRead(file.bf(), dest.data(), c.size, &count), c.result);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(file.log, Log{c.log});
    // Bytes that must really arrive: for size 100 on a 60-byte file, 60 from position 0 and 0 from
    // position 60. The inner min keeps the unsigned subtraction from wrapping if a row places the
    // position past the end. An overstated count plays no part here.
    const uint32_t real = c.failRead ? 0 : std::min<uint32_t>(c.size, c.fileSize - std::min(c.fileSize, c.position));
    for (uint32_t i = 0; i < real; ++i) ASSERT_EQ(dest[i], file.data[c.position + i]) << i;
    for (std::size_t i = real; i < dest.size(); ++i) ASSERT_EQ(dest[i], 0xEE) << "byte " << i << " written";
  }
}

// ===========================================================================
// VwBlockSeek, VwBlockTell, VwBlockClose
// ===========================================================================

struct SeekCase {
  int32_t offset;
  uint16_t origin;
  bool fail;
  int32_t result;
  std::string log;  // the origin goes first in the operation's call
  const char *why;
};
const std::vector<SeekCase> kBlockSeeks = {
    {500, 0, false, 0, "seek 0 500", "from the start"},
    {-10, 2, false, 0, "seek 2 -10", "from the end, offset -10"},
    {7, 1, false, 0, "seek 1 7", "origin 1 is passed through, whatever the host makes of it"},
    {5, 65535, false, 0, "seek 65535 5", "the 16-bit origin is widened without sign"},
    {-1, 0, false, 0, "seek 0 -1", "an offset with all bits set"},
    {INT32_MIN, 2, false, 0, "seek 2 -2147483648", "the most negative offset"},
    {500, 0, true, -1, "seek 0 500", "a failing seek gives -1"},
};

// The log is compared on the failing row as well: the host must have been asked exactly once, with
// unchanged values, before -1 is returned.
TEST(BlockSeek, PassesOriginAndOffsetInTheOperationsOrder) {
  for (const auto &c : kBlockSeeks) {
    SCOPED_TRACE(c.why);
    MemoryBlockFile file(pattern(5000));
    file.failSeek = c.fail;
    EXPECT_EQ(VwBlockSeek(file.bf(), c.offset, c.origin), c.result);
    EXPECT_EQ(file.log, Log{c.log});
  }
}

// Ten bytes before the end of 5000 is offset 4990, so a request for 20 bytes delivers 10 and still
// succeeds.
TEST(BlockSeek, TheNextReadSeesTheNewPosition) {
  MemoryBlockFile file(pattern(5000));
  ASSERT_EQ(VwBlockSeek(file.bf(), -10, 2), 0);
  uint8_t dest[20] = {};
  uint16_t count = 0;
  ASSERT_EQ(VwBlockRead(file.bf(), dest, 20, &count), 0);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(std::memcmp(dest, file.data.data() + 4990, 10), 0);
}

struct TellCase {
  // Unsigned, while the result is signed: positions from 0x80000000 up come back negative, and
  // 0xFFFFFFFF comes back as -1, the same value as a failure.
  uint32_t position;
  bool fail;
  int32_t result;
  const char *why;
};
const std::vector<TellCase> kTells = {
    {0, false, 0, "the start"},
    {1234, false, 1234, "a position"},
    {0x7FFFFFFF, false, 0x7FFFFFFF, "the largest positive result"},
    {0x80000000u, false, INT32_MIN, "bit 31 set: the same bits as a negative number"},
    {0xFFFFFFFFu, false, -1, "all bits set cannot be told apart from a failure"},
    {1234, true, -1, "a failing tell"},
};

TEST(BlockTell, ThePositionOrMinusOne) {
  for (const auto &c : kTells) {
    SCOPED_TRACE(c.why);
    // The file needs no data: a tell only reports the position, which may lie anywhere.
    MemoryBlockFile file;
    file.position = c.position;
    file.failTell = c.fail;
    EXPECT_EQ(VwBlockTell(file.bf()), c.result);
    EXPECT_EQ(file.log.size(), 1u);
  }
}

// Stands in for the close operation of one file. It replaces the fake's own close, so it has to
// count the call itself; the non-zero answer must not come through VwBlockClose.
int32_t failingClose(BlockFile *bf) {
  MemoryBlockFile::of(bf)->closes++;
  return 7;
}

TEST(BlockClose, AlwaysZeroWhateverCloseAnswers) {
  MemoryBlockFile file;
  EXPECT_EQ(VwBlockClose(file.bf()), 0);
  EXPECT_EQ(file.closes, 1);
  EXPECT_EQ(file.log, Log{"close"});
  MemoryBlockFile bad;
  bad.base.ops.close = &failingClose;
  EXPECT_EQ(VwBlockClose(bad.bf()), 0);
  EXPECT_EQ(bad.closes, 1);
}

// ===========================================================================
// VwBlockOpen
// ===========================================================================

// A base file whose open finds the files in `related` by name.
struct Opener {
  // Names that can be opened, with the file each one yields; a name not listed fails to open. The
  // pointers are borrowed.
  std::map<std::string, MemoryBlockFile *> related;
  // The constructor stores the address of this object's map and of this base file, so an Opener
  // must stay where it was built.
  MemoryBlockFile base{pattern(100)};
  // Seed 9 gives it other contents than the base file: its first byte is 9, the base file's is 1.
  MemoryBlockFile found{pattern(300, 9)};
  Opener() {
    base.related = &related;
    MemoryBlockFile::opener = &base;  // code 1 carries no base file: the test's open finds it here
  }
  // Clears the static pointer before the base file it refers to is gone. As there is one such
  // pointer, only one Opener may be alive at a time.
  ~Opener() { MemoryBlockFile::opener = nullptr; }
};

TEST(BlockOpen, AnEmptyNameFailsWithoutCallingTheHost) {
  Opener o;
  // The empty name is made openable, so a host call made by mistake would succeed and be seen, not
  // fail for the same result.
  o.related[""] = &o.found;
  EXPECT_EQ(VwBlockOpen(o.base.bf(), "", 0), VW_BLOCK_OPEN_FAILED);
  EXPECT_TRUE(o.base.openLog.empty());
  EXPECT_TRUE(o.base.log.empty());
}

TEST(BlockOpen, ANameThatOpensIsNeverTriedByItsBaseName) {
  Opener o;
  o.related["dir/x.m11"] = &o.found;
  o.related["x.m11"] = &o.base;  // would be a different answer
  EXPECT_EQ(VwBlockOpen(o.base.bf(), "dir/x.m11", 0), o.found.bf());
  EXPECT_EQ(o.base.openLog, Log{"1 dir/x.m11"});
  EXPECT_TRUE(o.base.log.empty()) << "no read, seek, tell or close of the base file";
}

struct BaseNameCase {
  std::string name;
  // Expected text after the last slash, backslash or colon, or the whole name when there is none.
  std::string base;
  const char *why;
};
const std::vector<BaseNameCase> kBaseNames = {
    {"dir/sub/name.txt", "name.txt", "slashes: the text after the last"},
    {"dir\\name", "name", "a backslash"},
    {"c:name", "name", "a drive colon"},
    {"name", "name", "no separator: the name whole"},
    {"dir/", "", "ends in a separator: the empty base name is still passed on"},
    {"/name", "name", "the only separator is the first character"},
    {"a:b/c\\d", "d", "all three separators: the last one counts"},
    {"C:\\DOCS\\REPORT.M11", "REPORT.M11", "a DOS path"},
    {"/", "", "a separator alone"},
    {"\\\\server\\share\\f", "f", "a UNC path"},
    {"x", "x", "one character"},
    {"a/b:c", "c", "a colon after a slash"},
    {"dir.d/na me", "na me", "spaces and dots are not separators"},
    {std::string(300, 'a') + "/short", "short", "a long path with a short base name"},
    {"d/" + std::string(255, 'n'), std::string(255, 'n'), "a base name of 255 characters fits"},
    {std::string(255, 'n'), std::string(255, 'n'), "255 characters, no separator"},
};

// Each log entry is the open code followed by the name: first code 1 with the name as given, then
// code 9 with the base name.
TEST(BlockOpen, TheSecondAttemptUsesTheBaseName) {
  for (const auto &c : kBaseNames) {
    SCOPED_TRACE(c.why);
    Opener o;
    o.related[c.base] = &o.found;
    o.base.failOpenByName = true;  // where the name is its own base name, code 1 would find it
    EXPECT_EQ(VwBlockOpen(o.base.bf(), c.name.c_str(), 0), o.found.bf());
    EXPECT_EQ(o.base.openLog, (Log{"1 " + c.name, "9 " + c.base}));
  }
}

// Nothing is registered in the map here, so both attempts are made, in the same order, and the
// caller gets the failure value.
TEST(BlockOpen, FailsWhenBothAttemptsFail) {
  for (const auto &c : kBaseNames) {
    SCOPED_TRACE(c.why);
    Opener o;
    EXPECT_EQ(VwBlockOpen(o.base.bf(), c.name.c_str(), 0), VW_BLOCK_OPEN_FAILED);
    EXPECT_EQ(o.base.openLog, (Log{"1 " + c.name, "9 " + c.base}));
  }
}

struct LongNameCase {
  std::string name;
  const char *why;
};
// The request holds a name in 256 bytes including its terminating NUL. A base name of 255
// characters therefore just fits, and 256 is the first length that does not.
const std::vector<LongNameCase> kLongBaseNames = {
    {std::string(256, 'n'), "256 characters, no separator"},
    {"dir/" + std::string(256, 'n'), "a base name of 256 characters after a directory"},
    {"c:" + std::string(1000, 'n'), "a base name of 1000 characters"},
    {std::string(4000, 'q'), "4000 characters"},
};

TEST(BlockOpen, ABaseNameOverTwoHundredFiftyFiveCharactersIsNotTried) {
  // A base name too long for the request: the second attempt is skipped and the open fails,
  // rather than open a file of a cut name; the first attempt is made.
  for (const auto &c : kLongBaseNames) {
    SCOPED_TRACE(c.why);
    Opener o;
    // Works out the base name independently of the library: find_last_of gives the last position
    // of any one of the three separators, and npos means the whole name is the base.
    const std::size_t sep = c.name.find_last_of("/\\:");
    const std::string base = sep == std::string::npos ? c.name : c.name.substr(sep + 1);
    // Both the full and the cut base name would open, so a second attempt of either kind would
    // return a file and fail the test.
    o.related[base] = &o.found;
    o.related[base.substr(0, 255)] = &o.found;  // a cut name must not be tried either
    o.base.failOpenByName = true;
    EXPECT_EQ(VwBlockOpen(o.base.bf(), c.name.c_str(), 0), VW_BLOCK_OPEN_FAILED);
    EXPECT_EQ(o.base.openLog, Log{"1 " + c.name});
    // By its full name it still opens.
    o.base.failOpenByName = false;
    // The length limit belongs to the code 9 request alone; code 1 takes the name as a plain
    // string of any of these lengths.
    o.related[c.name] = &o.found;
    o.base.openLog.clear();
    EXPECT_EQ(VwBlockOpen(o.base.bf(), c.name.c_str(), 0), o.found.bf());
    EXPECT_EQ(o.base.openLog, Log{"1 " + c.name});
  }
}

TEST(BlockOpen, TheThirdArgumentIsIgnored) {
  for (int32_t third : {0, 1, -1, 9, 0x12345678}) {
    Opener o;
    o.related["b.m11"] = &o.found;
    EXPECT_EQ(VwBlockOpen(o.base.bf(), "a/b.m11", third), o.found.bf()) << third;
    EXPECT_EQ(o.base.openLog, (Log{"1 a/b.m11", "9 b.m11"})) << third;
  }
}

// An open that records exactly what it receives.
struct OpenCall {
  BlockFile **out;
  int32_t code;
  std::string name;          // code 1: the name; code 9: request->name
  BlockFile *baseFile;       // code 9: request->baseFile
  bool nulWithinName;        // code 9: a NUL within the 256 bytes
  int32_t one;
};
// The host's open is a plain function pointer with no room for test state, so calls are collected
// in globals. Each use clears them first.
std::vector<OpenCall> gOpenCalls;
BlockFile *gOpenResult = nullptr;  // returned for code 9; code 1 fails
// Refuses code 1 every time, so that VwBlockOpen always goes on to code 9. The two codes give arg
// a different type: a C string for 1, a RelatedFileSpec for 9. The out pointer is left alone on
// failure.
int32_t recordingOpen(BlockFile **out, int32_t code, const void *arg, int32_t one) {
  OpenCall call{out, code, {}, nullptr, false, one};
  if (code == 9) {
    const auto *request = static_cast<const RelatedFileSpec *>(arg);
    call.baseFile = request->baseFile;
    call.nulWithinName = std::memchr(request->name, 0, sizeof request->name) != nullptr;
    // Copied only when a NUL was found, as building the string would otherwise run past the end of
    // the array.
    if (call.nulWithinName) call.name = request->name;
  } else {
    call.name = static_cast<const char *>(arg);
  }
  gOpenCalls.push_back(call);
  if (code == 9 && gOpenResult != nullptr) {
    *out = gOpenResult;
    return 0;
  }
  return 3;  // any non-zero result is a failure
}

// Checks the raw arguments that reach the host's open, which the fake file's log of code and name
// does not show.
TEST(BlockOpen, TheHostsOpenReceivesCodesSpecAndTheConstantOne) {
  MemoryBlockFile base, other, result;
  base.base.ops.open = &recordingOpen;
  gOpenCalls.clear();
  gOpenResult = result.bf();
  EXPECT_EQ(VwBlockOpen(base.bf(), "x/y/z.m11", 0), result.bf());
  ASSERT_EQ(gOpenCalls.size(), 2u);
  EXPECT_EQ(gOpenCalls[0].code, 1);
  EXPECT_EQ(gOpenCalls[0].name, "x/y/z.m11");
  EXPECT_EQ(gOpenCalls[0].one, 1);
  EXPECT_NE(gOpenCalls[0].out, nullptr);
  EXPECT_EQ(gOpenCalls[1].code, 9);
  EXPECT_TRUE(gOpenCalls[1].nulWithinName);
  EXPECT_EQ(gOpenCalls[1].name, "z.m11");
  EXPECT_EQ(gOpenCalls[1].baseFile, base.bf()) << "baseFile is the file whose open is called";
  EXPECT_EQ(gOpenCalls[1].one, 1);
  EXPECT_NE(gOpenCalls[1].out, nullptr);
  // The open comes from the table of the file given, not another one.
  gOpenCalls.clear();
  // Makes code 9 fail as well from here on, and drops the pointer to a local file before the test
  // returns.
  gOpenResult = nullptr;
  // This file keeps its own open operation, so an empty record proves that the hook installed on
  // the first file was not used.
  EXPECT_EQ(VwBlockOpen(other.bf(), "q", 0), VW_BLOCK_OPEN_FAILED);
  EXPECT_TRUE(gOpenCalls.empty());
  // Any non-zero answer is a failure; both attempts made, then -1.
  gOpenCalls.clear();
  EXPECT_EQ(VwBlockOpen(base.bf(), "q", 0), VW_BLOCK_OPEN_FAILED);
  EXPECT_EQ(gOpenCalls.size(), 2u);
}

// Callers must compare with the named constants: the failure value is a non-null pointer, so a
// null check would take it for an open file.
TEST(BlockOpen, TheFailureValueIsAllBitsSetNotNull) {
  EXPECT_EQ(reinterpret_cast<intptr_t>(VW_BLOCK_OPEN_FAILED), -1);
  EXPECT_EQ(reinterpret_cast<intptr_t>(VW_CHAR_BLOCK_OPEN_FAILED), -1);
  Opener o;
  BlockFile *r = VwBlockOpen(o.base.bf(), "nothing", 0);
  EXPECT_NE(r, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(r), ~uintptr_t{0});
}

// ===========================================================================
// VwCharBlockOpen and VwCharBlockClose
// ===========================================================================

TEST(CharBlockOpen, WrapsTheRelatedFileAndReadsItFromOffsetZero) {
  // The related file stands at 77 when it is opened; the new CharFile's
  // first byte is still its offset 0. The base CharFile is not disturbed.
  Opener o;
  o.related["rel.m11"] = &o.found;
  o.found.position = 77;
  CharFile *baseCf = VwBlockToChar(o.base.bf());
  ASSERT_NE(baseCf, nullptr);
  EXPECT_EQ(vs_m11::getByte(baseCf), o.base.data[0]);
  // The get-byte above made the base CharFile read its file. Clearing the log now lets the check
  // near the end show that its next byte needs no further host call.
  o.base.log.clear();
  CharFile *cf = VwCharBlockOpen(baseCf, "dir/rel.m11", 0);
  ASSERT_NE(cf, VW_CHAR_BLOCK_OPEN_FAILED);
  ASSERT_NE(cf, nullptr);
  // Only the bare name is registered, so the file is reached through the second attempt.
  EXPECT_EQ(o.base.openLog, (Log{"1 dir/rel.m11", "9 rel.m11"}));
  EXPECT_TRUE(o.found.log.empty()) << "the new file is not touched before its first get-byte";
  for (std::size_t i = 0; i < o.found.data.size(); ++i) {
    ASSERT_EQ(vs_m11::getByte(cf), o.found.data[i]) << i;
  }
  EXPECT_EQ(vs_m11::getByte(cf), -1);
  // The first get-byte asks where the file stands and then seeks to 0, in that order; this is what
  // makes the starting position 77 irrelevant.
  EXPECT_EQ(o.found.log[0], "tell -> 77");
  EXPECT_EQ(o.found.log[1], "seek 0 0");
  EXPECT_EQ(vs_m11::getByte(baseCf), o.base.data[1]) << "the base CharFile goes on where it was";
  EXPECT_TRUE(o.base.log.empty());
  // Closing the CharFile also closes the BlockFile that was opened for it, and leaves the base
  // file open.
  EXPECT_EQ(VwCharBlockClose(cf), 0);
  EXPECT_EQ(o.found.closes, 1);
  EXPECT_EQ(o.base.closes, 0);
  EXPECT_EQ(VwCharToBlock(baseCf), o.base.bf());
}

struct CharOpenFailCase {
  std::string name;
  // failByName refuses code 1 and failRelated refuses code 9, even for a name that is registered.
  bool failByName, failRelated;
  Log openLog;
  const char *why;
};
const std::vector<CharOpenFailCase> kCharOpenFails = {
    {"", false, false, {}, "an empty name: the host is not called"},
    {"dir/none.m11", false, false, {"1 dir/none.m11", "9 none.m11"}, "neither name exists"},
    {"dir/rel.m11", false, true, {"1 dir/rel.m11", "9 rel.m11"}, "the related open fails"},
    {"rel.m11", true, true, {"1 rel.m11", "9 rel.m11"}, "both opens fail"},
    {"d/" + std::string(256, 'r'), false, false, {"1 d/" + std::string(256, 'r')},
     "a base name too long for the second attempt"},
};

TEST(CharBlockOpen, FailsWithMinusOneWhenTheOpenFails) {
  for (const auto &c : kCharOpenFails) {
    SCOPED_TRACE(c.why);
    Opener o;
    o.related["rel.m11"] = &o.found;
    o.base.failOpenByName = c.failByName;
    o.base.failOpenRelated = c.failRelated;
    CharFile *baseCf = VwBlockToChar(o.base.bf());
    ASSERT_NE(baseCf, nullptr);
    EXPECT_EQ(VwCharBlockOpen(baseCf, c.name.c_str(), 0), VW_CHAR_BLOCK_OPEN_FAILED);
    EXPECT_EQ(o.base.openLog, c.openLog);
    // A failed open must close nothing: there is no new file, and the base file still belongs to
    // the caller.
    EXPECT_EQ(o.found.closes + o.base.closes, 0);
    // The base CharFile is still usable after the failure and gives back the BlockFile it was made
    // from.
    EXPECT_EQ(VwCharToBlock(baseCf), o.base.bf());
  }
}

TEST(CharBlockOpen, TheSixteenBitArgumentIsIgnored) {
  for (int16_t third : {int16_t{0}, int16_t{1}, int16_t{-1}, int16_t{32767}}) {
    Opener o;
    o.related["rel.m11"] = &o.found;
    CharFile *baseCf = VwBlockToChar(o.base.bf());
    CharFile *cf = VwCharBlockOpen(baseCf, "rel.m11", third);
    ASSERT_NE(cf, VW_CHAR_BLOCK_OPEN_FAILED) << third;
    // The first byte tells the related file (9) from the base file (1).
    EXPECT_EQ(vs_m11::getByte(cf), o.found.data[0]);
    EXPECT_EQ(VwCharBlockClose(cf), 0);
    VwCharToBlock(baseCf);
  }
}

// ===========================================================================
// SUAlloc
// ===========================================================================

struct AllocCase {
  uint32_t size;
  const char *why;
};
const std::vector<AllocCase> kAllocs = {
    {1, "one byte"},        {16, "16 bytes"}, {100, "an odd size"},
    {2048, "a buffer"},     {65536, "64 KiB"},           {1u << 20, "1 MiB"},
};

TEST(SUAlloc, GivesAZeroFilledBlockFromMalloc) {
  for (const auto &c : kAllocs) {
    SCOPED_TRACE(c.why);
    // Dirty a block of the same size and give it back first, so that the
    // allocator is likely to hand the same memory to SUAlloc.
    void *dirty = std::malloc(c.size);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xFF, c.size);
    std::free(dirty);
    // The second argument is not 0, yet every byte is expected to be 0, so the argument must not
    // end up as the fill value.
    auto *block = static_cast<unsigned char *>(SUAlloc(c.size, 0x5555));
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < c.size; ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
    std::memset(block, 0xAB, c.size);  // the whole block is ours
    std::free(block);                   // released with free, as the header says
  }
}

// ===========================================================================
// Memory running out (through this program's malloc)
// ===========================================================================

#if M11_FAILING_MALLOC
// Fails every allocation of at least `from` bytes while it lives.
struct OutOfMemory {
  // The counter is reset before refusal is switched on. The threshold lets small allocations, such
  // as short log strings, succeed while the one under test fails.
  explicit OutOfMemory(std::size_t from) {
    gFailed = 0;
    gFailFrom = from;
  }
  // Leaves gFailed as it is, so it can be read after the scope ends. Keep the scope to the one
  // call under test and check afterwards, because the test framework allocates too. Scopes must
  // not be nested: the inner one would switch refusal off for both.
  ~OutOfMemory() { gFailFrom = 0; }
};

std::vector<std::string> gSectionCalls;
// Registered as a routine of the filter; it notes each call by its first argument.
void sectionKind(int32_t zero, SoUser, SoUser) { gSectionCalls.push_back(std::to_string(zero)); }
#endif

TEST(OutOfMemory, EveryAllocatingEntryPointReportsIt) {
#if !M11_FAILING_MALLOC
  GTEST_SKIP() << "malloc cannot be made to fail under AddressSanitizer";
#else
  {
    SCOPED_TRACE("VwAllocProc gives null");
    FilterProc *p;
    {
      OutOfMemory oom(1000);
      p = VwAllocProc();
    }
    EXPECT_EQ(p, nullptr);
    // Also guards the threshold: if the block ever became smaller than 1000 bytes, nothing would
    // be refused and this check would say so.
    EXPECT_GE(gFailed, 1);
  }
  {
    SCOPED_TRACE("VwBlockToChar gives null and touches nothing");
    MemoryBlockFile file(pattern(100));
    CharFile *cf;
    {
      OutOfMemory oom(2048);
      cf = VwBlockToChar(file.bf());
    }
    EXPECT_EQ(cf, nullptr);
    EXPECT_GE(gFailed, 1);
    // The allocation comes before any use of the file, so a failure leaves the file's position as
    // it was.
    EXPECT_TRUE(file.log.empty());
  }
  {
    SCOPED_TRACE("VwLocalUp stores null and still resets the routine table");
    MemoryBlockFile file(pattern(100));
    // Allocated while memory is still available, so that only the allocation inside VwLocalUp
    // fails.
    FilterProc *p = VwAllocProc();
    ASSERT_NE(p, nullptr);
    VwSetSoRtn(VW_RTN_SET_SECTION_KIND, reinterpret_cast<SoRtn>(&sectionKind), p);
    VwSetUser(1, 2, p);
    gSectionCalls.clear();
    // Shows that the routine is reachable before VwLocalUp; without this, the silence checked
    // afterwards would prove nothing.
    VwStreamSection(nullptr, p);
    EXPECT_EQ(gSectionCalls, Log{"0"}) << "registered before the reset";
    // Any non-null value will do, as it is never dereferenced; finding null later proves that
    // VwLocalUp stored its result.
    CharFile *cf = reinterpret_cast<CharFile *>(&file);  // a value that must be replaced
    {
      OutOfMemory oom(2048);
      VwLocalUp(file.bf(), &cf, p);
    }
    EXPECT_EQ(cf, nullptr);
    EXPECT_GE(gFailed, 1);
    gSectionCalls.clear();
    VwStreamSection(nullptr, p);
    EXPECT_TRUE(gSectionCalls.empty()) << "the routine table was not reset";
    EXPECT_TRUE(file.log.empty());
    VwFreeProc(p);
  }
  {
    SCOPED_TRACE("VwCharBlockOpen gives -1 and closes the file it opened (nothing is left open)");
    Opener o;
    o.related["rel.m11"] = &o.found;
    // Made before memory runs out, because this call needs an allocation of the same kind as the
    // one that is to fail.
    CharFile *baseCf = VwBlockToChar(o.base.bf());
    ASSERT_NE(baseCf, nullptr);
    CharFile *cf;
    {
      OutOfMemory oom(2048);
      cf = VwCharBlockOpen(baseCf, "rel.m11", 0);
    }
    EXPECT_EQ(cf, VW_CHAR_BLOCK_OPEN_FAILED);
    EXPECT_GE(gFailed, 1);
    EXPECT_EQ(o.base.openLog, Log{"1 rel.m11"});
    // The open succeeded before the allocation failed. The caller receives only the failure value
    // and has no handle to close, so VwCharBlockOpen has to close the file itself.
    EXPECT_EQ(o.found.closes, 1) << "the new BlockFile was left open";
    EXPECT_EQ(o.base.closes, 0);
    EXPECT_EQ(VwCharToBlock(baseCf), o.base.bf());
  }
  {
    SCOPED_TRACE("SUAlloc gives null");
    void *block;
    {
      // The request equals the threshold, which is enough to be refused. With a limit this low
      // most allocations would fail, so nothing else happens in this scope.
      OutOfMemory oom(16);
      block = SUAlloc(16, 0);
    }
    EXPECT_EQ(block, nullptr);
    EXPECT_GE(gFailed, 1);
  }
#endif
}

}  // namespace
