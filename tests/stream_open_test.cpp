// Opening a stream: the margin base read from the header, the format record
// handed to the host, the position of the first record, what the open keeps
// and clears, and the one section announcement.
#include <gtest/gtest.h>

#include <cstring>

#include "decode_helpers.h"

namespace {

using m11doc::Document;
using m11test::Calls;
using m11test::HostStream;
using m11test::kEndBreak;
using m11test::SaveArea;

// The call-start announcements for margin base `base`: the base on the
// left, and the base plus the default right margin of 10800.
Calls callStartWithMarginBase(int32_t base) {
  // The right margin moves with the base and is not clamped: base 1440 gives 12240, and base
  // -22320 gives -11520.
  return {"SetAlignment 1",
          "SetMargins " + std::to_string(base) + " " + std::to_string(base + 10800),
          "SetIndents 0 0 0"};
}

// Suits only documents that a single read call finishes: the host answers 0 to breaks, and a
// result other than -1 fails the expectation here.
Calls firstReadCalls(std::vector<uint8_t> bytes) {
  HostStream stream(std::move(bytes));
  EXPECT_EQ(stream.open(), 0);
  int32_t result = 0;
  Calls calls = stream.readCalls(&result);
  EXPECT_EQ(result, -1);
  return calls;
}

struct MarginCase {
  std::string digits;  // header bytes 115 and 116
  int32_t base;        // margin base in twips
  const char *why;
};

TEST(StreamOpen, MarginBaseComesFromTheTwoHeaderDigits) {
  // Each base is (10 * (first - 48) + (second - 48)) * 144, so "12" gives 12 * 144 = 1728. A space
  // in second place is the exception: "5 " counts as 5 columns, where the formula would give 50 -
  // 16 = 34. The NUL row passes its length, since a string built from the bare literal would be
  // empty.
  const MarginCase cases[] = {
      {"12", 1728, "two digits count columns of 144 twips"},
      {"10", 1440, "a trailing zero digit is a digit"},
      {"05", 720, "a leading zero"},
      {"5 ", 720, "one digit followed by a space"},
      {"0 ", 0, "zero"},
      {" 5", -22320, "a space first counts as its code minus 48: -16 * 10 + 5 columns"},
      {"A1", 24624, "letters are not rejected: (17 * 10 + 1) columns"},
      {std::string("\0\0", 2), -76032, "two NULs: (-48 * 10 - 48) columns"},
  };
  for (const MarginCase &c : cases) {
    SCOPED_TRACE(c.why);
    const Document doc(c.digits);
    const Calls expected = m11test::join({callStartWithMarginBase(c.base), {kEndBreak}});
    EXPECT_EQ(firstReadCalls(doc.bytes()), expected);
  }
}

TEST(StreamOpen, HeaderCutShortCountsMissingDigitsAsEndOfData) {
  struct ShortCase {
    std::size_t size;
    int32_t base;
    const char *why;
  };
  // A missing first digit counts as -1 - 48 = -49, a missing second one as 255 - 48 = 207. Size
  // 116 ends right after byte 115, so its base is (3 * 10 + 207) * 144 = 34128.
  const ShortCase cases[] = {
      {116, 34128, "only the first digit '3': the missing second counts as 255 - 48"},
      {115, -40752, "no digit at all: (10 * -49 + 207) columns"},
      {0, -40752, "an empty file is accepted the same way"},
  };
  for (const ShortCase &c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<uint8_t> bytes(c.size, 0);
    if (c.size > 115) bytes[115] = '3';
    const Calls expected = m11test::join({callStartWithMarginBase(c.base), {kEndBreak}});
    EXPECT_EQ(firstReadCalls(bytes), expected);
  }
}

TEST(StreamOpen, FillsTheTwelveBytesOfTheFormatRecordAndNothingBeyond) {
  Document doc;
  HostStream stream(doc);
  alignas(StreamFileInfo) unsigned char area[32];
  // The buffer is larger than the record and filled with a nonzero pattern, so the loop below can
  // tell even a stray zero byte from untouched memory.
  std::memset(area, 0xAB, sizeof area);
  auto *info = reinterpret_cast<StreamFileInfo *>(area);
  EXPECT_EQ(VwStreamOpen(stream.charFile(), 7, area, info, stream.proc()), 0);
  EXPECT_EQ(info->formatCode, 120);
  EXPECT_EQ(info->formatSubcode, 1);
  EXPECT_EQ(std::memcmp(info->formatName, "Mass 11\0", 8), 0);
  for (std::size_t i = sizeof(StreamFileInfo); i < sizeof area; ++i) {
    EXPECT_EQ(area[i], 0xAB) << "byte " << i << " past the record was written";
  }
}

TEST(StreamOpen, LeavesTheStreamAtTheFirstRecord) {
  Document doc;
  doc.text("A");
  HostStream stream(doc);
  ASSERT_EQ(stream.open(), 0);
  EXPECT_EQ(stream.tell(), 500u);
}

TEST(StreamOpen, KeepsRoutinesAndUserWordsButClearsARestoredSaveArea) {
  Document doc;
  doc.text("A");
  HostStream stream(doc);
  // A save area copied in before the open: a subdocument of kind 1 and a
  // ruler that would announce itself at every call start.
  SaveArea block{};
  block[4] = 1;
  block[6] = 3;
  std::memcpy(block.data() + 8, "..10L....T", 10);
  stream.restore(block);
  // The restore precedes the open so that there is state to clear. The recorded EmitChar 65 then
  // shows that the routines survived, and the zero badUserWords that the user words did.
  ASSERT_EQ(stream.open(), 0);
  EXPECT_EQ(stream.saveArea(), SaveArea{});
  const Calls expected = m11test::join({m11test::kCallStart, {"EmitChar 65", kEndBreak}});
  EXPECT_EQ(stream.readCalls(), expected);
  EXPECT_EQ(stream.host.badUserWords, 0);
}

TEST(StreamOpen, OpeningAgainStartsTheDocumentOver) {
  // A stop request in the first record, then a subdocument and a ruler.
  Document doc("10");
  doc.text("A" + m11doc::esc(133, 4) + "A")
      .text(m11doc::esc(133, 4) + "F")
      .ruler("..12L")
      .text("B");
  HostStream stream(doc);
  // The default answer is used instead of the answers queue because reading empties the queue:
  // both passes must get 1 at each break to split at the same places.
  stream.host.defaultAnswer = 1;
  ASSERT_EQ(stream.open(), 0);
  const std::vector<m11test::ReadCall> first = m11test::readToEnd(stream);
  // With a single read call the stop request would have had no effect, and the comparison would
  // not cover a split document.
  ASSERT_GE(first.size(), 2u);
  ASSERT_EQ(stream.open(), 0);
  EXPECT_EQ(stream.tell(), 500u);
  const std::vector<m11test::ReadCall> again = m11test::readToEnd(stream);
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE("read call " + std::to_string(i));
    EXPECT_EQ(again[i].calls, first[i].calls);
    EXPECT_EQ(again[i].result, first[i].result);
  }
}

TEST(StreamSection, AnnouncesOneSectionAndChangesNothing) {
  Document doc;
  doc.ruler("..10T").text("A" + m11doc::esc(133, 4) + "A").text("B");
  HostStream stream(doc);
  stream.host.defaultAnswer = 1;
  ASSERT_EQ(stream.open(), 0);
  ASSERT_EQ(stream.read(), 0);
  const uint32_t position = stream.tell();
  const SaveArea saved = stream.saveArea();
  // Drops the calls of the read above, so that the comparison sees only what the section call
  // makes.
  stream.host.clear();
  EXPECT_EQ(VwStreamSection(nullptr, stream.proc()), 0);
  EXPECT_EQ(stream.host.calls, Calls{"SetSectionKind 0"});
  EXPECT_EQ(stream.tell(), position);
  EXPECT_EQ(stream.saveArea(), saved);
  EXPECT_EQ(stream.host.badUserWords, 0);
}

TEST(StreamPosition, SeekToATellLeavesTheNextRecordInPlace) {
  Document doc;
  doc.text("A" + m11doc::esc(133, 4) + "A").text("BC");
  HostStream stream(doc);
  // Only the first break is answered 1; later ones get 0, so the second read runs on to the end
  // break.
  stream.host.answers = {1};
  ASSERT_EQ(stream.open(), 0);
  ASSERT_EQ(stream.read(), 0);
  const uint32_t position = stream.tell();
  stream.seek(position);
  EXPECT_EQ(stream.tell(), position);
  // The second A of the first record is absent, because the saved position lies at the record
  // after it.
  const Calls expected =
      m11test::join({m11test::kCallStart, {"EmitChar 66", "EmitChar 67", kEndBreak}});
  EXPECT_EQ(stream.readCalls(), expected);
}

TEST(StreamPosition, SeekPastTheEndStillAnswersZeroAndReadsAsTheEnd) {
  Document doc;
  doc.text("A");
  HostStream stream(doc);
  ASSERT_EQ(stream.open(), 0);
  // Far beyond the data, where the memory file's read succeeds with a count of 0, so no EmitChar
  // 65 may appear.
  stream.seek(1000000);
  const Calls expected = m11test::join({m11test::kCallStart, {kEndBreak}});
  EXPECT_EQ(stream.readCalls(), expected);
}

}  // namespace
