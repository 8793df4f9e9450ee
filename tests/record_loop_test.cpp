// The record loop: framing and pad bytes, files that end anywhere, record
// types and lengths, stops and the host's answers, the end of the document,
// the call-start announcements, and reading in chunks with the host saving
// and restoring its place.
#include <gtest/gtest.h>

#include <cstring>

#include "decode_helpers.h"

namespace {

using m11doc::bytes;
using m11doc::Document;
using m11doc::esc;
using m11test::Calls;
using m11test::decodedCalls;
using m11test::emitChars;
using m11test::HostStream;
using m11test::join;
using m11test::kCallStart;
using m11test::kEndBreak;
using m11test::ReadCall;
using m11test::SaveArea;

// A text body byte pair that asks to stop: lead byte 133, attribute byte 4
// (a follow code comes), follow code 'A'.
const std::string kStop = esc(133, 4) + "A";

struct FramingCase {
  std::string afterHeader;  // bytes from offset 500 on
  Calls expected;           // between the call-start announcements and the end break
  const char *why;
};

// A record is a two-byte length, low byte first, then a type byte and the body; the length counts
// the type byte but not itself. In the second case, 3 0 0 'A' 'B' fills offsets 500 to 504, so the
// next length would start at the odd offset 505; the 0xFF there is the pad byte, and the length 2
// 0 is read from 506.
TEST(RecordLoop, FramesRecordsPadBytesAndFilesThatEndAnywhere) {
  // An empty ruler body still produces a line spacing, here 0 for want of digits, and an empty tab
  // list.
  const Calls shortRuler = {"SetLineSpacing 2 0 0 0", "BeginTabList", "EndTabList"};
  const FramingCase cases[] = {
      {"", {}, "a file of exactly 500 bytes: only the frame"},
      {bytes({3, 0, 0, 'A', 'B', 0xFF, 2, 0, 0, 'C'}), emitChars("ABC"),
       "a record ending at an odd offset is followed by a pad byte of any value"},
      {bytes({3, 0, 0, 'A', 'B', 1, 0, 1, 0}) + std::string(255, 'C'),
       emitChars("AB" + std::string(255, 'C')),
       "a pad byte is skipped even where, read as a length, it would frame a record"},
      {bytes({2, 0, 0, 'A', 2, 0, 0, 'B'}), emitChars("AB"),
       "a record ending at an even offset is followed directly by the next length"},
      {bytes({3, 0, 0, 'A', 'B'}), emitChars("AB"), "the file ends where a pad byte would be"},
      {bytes({2, 0, 0, 'A'}), emitChars("A"), "the file ends where a length would be"},
      {bytes({2, 0, 0, 'A', 3}), emitChars("A"),
       "the file ends after a low length byte: the body is missing bytes, all dropped"},
      {bytes({3, 0}), {}, "the file ends before the type byte: a text record of missing bytes"},
      {bytes({5, 0, 0, 'A', 'B'}), emitChars("AB"),
       "the file ends inside a body: missing bytes are control bytes without a meaning"},
      {bytes({10, 0, 5, '.', '.', '1', '0', 'T'}),
       {"SetLineSpacing 2 240 0 0", "BeginTabList", "AddTabStop 1 0 32 576", "EndTabList"},
       "a ruler record cut short keeps what it has"},
      {bytes({0, 0, 6, 0, 5, '.', '.', '1', '0', 'T'}),
       {"SetLineSpacing 2 240 0 0", "BeginTabList", "AddTabStop 1 0 32 576", "EndTabList"},
       "length 0 is an empty record: no type byte, the next length follows at once"},
      {bytes({0, 0, 0, 0}), {}, "two empty records and the end"},
      {bytes({1, 0, 0, 'Q', 2, 0, 0, 'A'}), emitChars("A"),
       "length 1 is a text record with an empty body; the pad byte is not decoded"},
      {bytes({1, 0, 5, 'Q', 2, 0, 0, 'A'}), join({shortRuler, emitChars("A")}),
       "length 1 with type 5 is an empty ruler"},
      {bytes({4, 0, 0, 'A', 0, 'B'}), emitChars("AB"),
       "a NUL inside a text body does not end the body"},
  };
  for (const FramingCase &c : cases) {
    SCOPED_TRACE(c.why);
    Document doc;
    doc.raw(c.afterHeader);
    EXPECT_EQ(decodedCalls(doc), c.expected);
  }
}

TEST(RecordLoop, TypeFiveIsARulerAndEveryOtherTypeIsText) {
  for (int type : {0, 1, 4, 6, 255}) {
    SCOPED_TRACE("type " + std::to_string(type));
    Document doc;
    doc.record(static_cast<uint8_t>(type), "..10T");
    EXPECT_EQ(decodedCalls(doc), emitChars("..10T"));
  }
  Document ruler;
  ruler.record(5, "..10T");
  // The digits "10" give a spacing of 10 * 12, sent doubled as 240. 'T' stands at column 4,
  // counted from 0, and a column is 144 wide, so the stop is at 576.
  const Calls rulerCalls = {"SetLineSpacing 2 240 0 0", "BeginTabList", "AddTabStop 1 0 32 576",
                            "EndTabList"};
  EXPECT_EQ(decodedCalls(ruler), rulerCalls);
}

// 'Z' is the last body byte in the first two cases, so its presence or absence shows on which side
// of the limit that byte fell. The "B" in the record after it shows that the reader skipped the
// whole declared length and did not resume inside the cut body.
TEST(RecordLoop, BodiesUpToTheBufferAreDecodedWholeAndLongerOnesCut) {
  const Calls a1022 = Calls(1022, "EmitChar 97");
  const Calls a1023 = Calls(1023, "EmitChar 97");
  {
    SCOPED_TRACE("length 1024: a body of 1023 bytes, the most the buffer holds");
    Document doc;
    doc.text(std::string(1022, 'a') + "Z").text("B");
    EXPECT_EQ(decodedCalls(doc), join({a1022, emitChars("ZB")}));
  }
  {
    SCOPED_TRACE("length 1025: the 1024th body byte is consumed, not decoded");
    Document doc;
    doc.text(std::string(1023, 'a') + "Z").text("B");
    EXPECT_EQ(decodedCalls(doc), join({a1023, emitChars("B")}));
  }
  {
    SCOPED_TRACE("length 5000: the whole declared body is consumed before the next record");
    Document doc;
    // 1023 + 3976 is 4999 body bytes, 5000 with the type byte; not one 'Z' may be decoded as text
    // or taken for a length.
    doc.text(std::string(1023, 'a') + std::string(3976, 'Z')).text("B");
    EXPECT_EQ(decodedCalls(doc), join({a1023, emitChars("B")}));
  }
}

// perCall and results run in parallel, one entry for each read call. The answers are used up one
// per SignalBreak, whatever its code, and breaks past the last listed answer get 0, which is why
// an empty list still gives "SignalBreak 6 0 -> 0".
struct ChunkCase {
  Document doc;
  std::vector<int32_t> answers;
  std::vector<Calls> perCall;  // the calls of each VwStreamRead call
  std::vector<int32_t> results;
  const char *why;
};

// Adds only the announcements in front; a call that reaches the end must name kEndBreak itself. It
// does not fit a call that begins inside a subdocument, where BeginSubdocument comes before the
// announcements.
Calls frame(Calls middle) { return join({kCallStart, middle}); }

// Break 1 is the stop that text asks for, 6 and 7 surround a subdocument, and 2 is the end. A read
// call returns 0 when the host's answer 1 interrupts it and -1 when it reaches the end, so a
// document with one accepted stop takes two calls.
TEST(RecordLoop, StopsAnswersAndTheEndOfTheDocument) {
  const std::string openKind3 = esc(133, 4) + "F";
  // Opening the subdocument signals break 6 first, and that takes an answer too: with answers {0,
  // 1}, 0 goes to break 6 and 1 to the break that follows it, either the stop or break 7.
  const Calls kind3Opened = {"SignalBreak 6 0 -> 0", "BeginSubdocument 3 0"};
  const ChunkCase cases[] = {
      {Document().text("x" + kStop + "y").text("z"), {1},
       {frame({"EmitChar 120", "EmitChar 121", "SignalBreak 1 0 -> 1"}),
        frame({"EmitChar 122", kEndBreak})},
       {0, -1},
       "a stop goes out after the whole record; answer 1 returns, the next call goes on"},
      {Document().text("x" + kStop + "y").text("z"), {0},
       {frame({"EmitChar 120", "EmitChar 121", "SignalBreak 1 0 -> 0", "EmitChar 122", kEndBreak})},
       {-1},
       "answer 0 lets decoding go on"},
      {Document().text("x" + kStop + "y").text("z"), {2},
       {frame({"EmitChar 120", "EmitChar 121", "SignalBreak 1 0 -> 2", "EmitChar 122", kEndBreak})},
       {-1},
       "only an answer of exactly 1 stops"},
      {Document().text("x" + kStop + kStop + esc(133, 4) + " "), {0},
       {frame({"EmitChar 120", "SignalBreak 1 0 -> 0", kEndBreak})},
       {-1},
       "three stop requests in one record give one break"},
      {Document().text(kStop).text(kStop).text("z"), {0, 1},
       {frame({"SignalBreak 1 0 -> 0", "SignalBreak 1 0 -> 1"}), frame({"EmitChar 122", kEndBreak})},
       {0, -1},
       "a declined stop is cleared; a later request asks again"},
      {Document().text("x" + kStop), {1},
       {frame({"EmitChar 120", "SignalBreak 1 0 -> 1"}), frame({kEndBreak})},
       {0, -1},
       "a stop in the last record: the next call meets the end at once"},
      {Document().text(openKind3), {},
       {frame(join({kind3Opened, {"SignalBreak 7 0 -> 0", kEndBreak}}))},
       {-1},
       "the end closes an open subdocument with break 7 before break 2"},
      {Document().text(openKind3), {0, 1},
       {frame(join({kind3Opened, {"SignalBreak 7 0 -> 1"}})), frame({kEndBreak})},
       {0, -1},
       "answer 1 to break 7 returns; the next call has no subdocument and ends"},
      {Document().text(openKind3 + kStop).text("z"), {0, 1},
       {frame(join({kind3Opened, {"SignalBreak 1 0 -> 1"}})),
        join({{"BeginSubdocument 3 0"}, kCallStart,
              {"EmitChar 122", "SignalBreak 7 0 -> 0", kEndBreak}})},
       {0, -1},
       "an open subdocument is announced first at every call start"},
      {Document().ruler("..10T").text(kStop).text("z"), {1},
       {frame({"SetLineSpacing 2 240 0 0", "BeginTabList", "AddTabStop 1 0 32 576", "EndTabList",
               "SignalBreak 1 0 -> 1"}),
        frame({"SetLineSpacing 2 240 0 0", "BeginTabList", "AddTabStop 1 0 32 576", "EndTabList",
               "EmitChar 122", kEndBreak})},
       {0, -1},
       "the last ruler is applied again after the call-start announcements"},
      {Document().text(esc(133, 4) + "C" + kStop).text("z").text("w"), {1},
       {frame({"SetAlignment 3", "SignalBreak 1 0 -> 1"}),
        frame({"EmitChar 122", "EmitChar 119", kEndBreak})},
       {0, -1},
       "a line centred at the end of one call is not undone again in the next"},
  };
  for (const ChunkCase &c : cases) {
    SCOPED_TRACE(c.why);
    HostStream stream(c.doc);
    stream.host.answers.assign(c.answers.begin(), c.answers.end());
    ASSERT_EQ(stream.open(), 0);
    const std::vector<ReadCall> reads = m11test::readToEnd(stream);
    ASSERT_EQ(reads.size(), c.perCall.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
      SCOPED_TRACE("read call " + std::to_string(i));
      EXPECT_EQ(reads[i].calls, c.perCall[i]);
      EXPECT_EQ(reads[i].result, c.results[i]);
    }
  }
}

TEST(RecordLoop, ACallAfterTheEndAnnouncesAndEndsAgain) {
  HostStream stream(Document().text("A"));
  ASSERT_EQ(stream.open(), 0);
  ASSERT_EQ(stream.read(), -1);
  int32_t result = 0;
  EXPECT_EQ(stream.readCalls(&result), frame({kEndBreak}));
  EXPECT_EQ(result, -1);
}

TEST(RecordLoop, ARestoredSaveAreaBringsItsSubdocumentBack) {
  HostStream stream(Document().text("z"));
  ASSERT_EQ(stream.open(), 0);
  SaveArea block{};
  const uint16_t kind = 2, variant = 1;
  // The save area keeps the subdocument's kind in bytes 4 and 5 and its variant in bytes 6 and 7,
  // both in the machine's own byte order. A nonzero kind makes the next read announce the
  // subdocument and close it with break 7 at the end, although the document's text opens none.
  std::memcpy(block.data() + 4, &kind, 2);
  std::memcpy(block.data() + 6, &variant, 2);
  stream.restore(block);
  const Calls expected = join({{"BeginSubdocument 2 1"}, kCallStart,
                               {"EmitChar 122", "SignalBreak 7 0 -> 0", kEndBreak}});
  EXPECT_EQ(stream.readCalls(), expected);
}

// A document that carries state across its stops: attributes, a centred
// line, a command subdocument, a character set, rulers (one with 'J'), a
// kind-3 subdocument opened by an escape and a command that closes it.
Document chunkyDocument() {
  Document doc("10");
  doc.ruler("..10L....T..D.<...R")
      .text("ab" + esc(133, 1) + "c" + kStop + "d")
      .text(esc(133, 4) + "C" + "mid" + esc(133, 4) + " ")
      .text("x<BH=1>y" + esc(133, 64) + "a" + kStop)
      .text("after")
      .ruler("..15B....J")
      .text(esc(133, 4) + "F" + "q" + kStop)
      .text(esc(133, 4) + "\"" + "<EC=1>" + kStop)
      .ruler("..12")
      .text("last" + kStop);
  return doc;
}

// Answers to successive SignalBreak calls, enough for every break above.
std::vector<int32_t> answerPattern(int period) {
  // The first break gets 1 whatever the period, then every period-th one after it: period 3 gives
  // 1, 0, 0, 1. Breaks of every code are counted, so with periods above 1 some calls run through a
  // stop and end at a later one.
  std::vector<int32_t> answers;
  for (int i = 0; i < 64; ++i) answers.push_back(i % period == 0 ? 1 : 0);
  return answers;
}

// What the first pass reported from call `from` on, and the answers it gave.
std::vector<ReadCall> tail(const std::vector<ReadCall> &pass, std::size_t from) {
  return std::vector<ReadCall>(pass.begin() + static_cast<long>(from), pass.end());
}

void expectSameReads(const std::vector<ReadCall> &replay, const std::vector<ReadCall> &expected) {
  ASSERT_EQ(replay.size(), expected.size());
  for (std::size_t i = 0; i < replay.size(); ++i) {
    SCOPED_TRACE("replayed call " + std::to_string(i));
    EXPECT_EQ(replay[i].calls, expected[i].calls);
    EXPECT_EQ(replay[i].result, expected[i].result);
  }
}

void loadAnswers(HostStream &stream, const std::vector<ReadCall> &reads) {
  // Answers left over from an earlier replay would shift the new ones. The pattern cannot be
  // reloaded from its start either: with period 2 the first call used up the first 1, so a replay
  // from the second call has to begin with 0.
  stream.host.answers.clear();
  for (const ReadCall &r : reads) {
    stream.host.answers.insert(stream.host.answers.end(), r.answersGiven.begin(),
                               r.answersGiven.end());
  }
}

// File position and save area together must be enough to resume from; if anything else left over
// in a stream influenced decoding, one of the replays would report different calls.
TEST(RecordLoop, ResumingFromEverySavedPointRepeatsTheFirstPass) {
  for (int period : {1, 2, 3}) {
    SCOPED_TRACE("answer 1 to every " + std::to_string(period) + " break(s)");
    const Document doc = chunkyDocument();
    HostStream stream(doc);
    const std::vector<int32_t> answers = answerPattern(period);
    stream.host.answers.assign(answers.begin(), answers.end());
    ASSERT_EQ(stream.open(), 0);
    const std::vector<ReadCall> first = m11test::readToEnd(stream);
    ASSERT_GE(first.size(), 3u) << "the document should stop more than once";

    // Replay from the saved points, last first, on the same stream (which
    // has meanwhile decoded elsewhere) and on a second stream of its own.
    HostStream other(doc);
    ASSERT_EQ(other.open(), 0);
    // The last read ended the document, so nothing is resumed after it: with five reads i takes 3,
    // 2, 1 and 0. Testing before the decrement keeps the unsigned index from being used once it
    // has wrapped.
    for (std::size_t i = first.size() - 1; i-- > 0;) {
      SCOPED_TRACE("resumed after call " + std::to_string(i));
      ASSERT_EQ(first[i].result, 0);
      const std::vector<ReadCall> expected = tail(first, i + 1);
      for (HostStream *s : {&stream, &other}) {
        // Both values come from the same call and only together name a resume point: the position
        // says where the next record is, the save area what state decoding was in.
        s->seek(first[i].positionAfter);
        s->restore(first[i].saveAreaAfter);
        loadAnswers(*s, expected);
        expectSameReads(m11test::readToEnd(*s), expected);
      }
    }
    EXPECT_EQ(stream.host.badUserWords, 0);
  }
}

}  // namespace
