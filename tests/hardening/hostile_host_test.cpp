// Hosts that do what they may but what a filter could easily get wrong: one
// that accepts every stop, and one whose file is moved between the filter's
// reads, or that hands out short reads.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lean_host.h"
#include "memory_block_file.h"
#include "random_document.h"
#include "recording_host.h"

namespace {

using m11hard::decodeAll;
using m11hard::LeanHost;
using m11hard::PlainFile;

constexpr int32_t kAlwaysStop[] = {1};
constexpr int32_t kMixedAnswers[] = {1, 0, 1, 1, 2, 0, 1};

// A host that answers 1 to every SignalBreak: each call ends at the first
// stop, and the document still ends, with break 2 as the very last call.
TEST(HostileHost, AcceptingEveryStopStillReachesTheEnd) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("document seed " + std::to_string(seed));
    const std::vector<uint8_t> bytes = m11hard::RandomDocument(seed).make();
    PlainFile file(bytes);
    LeanHost host;
    host.setAnswers(kAlwaysStop, 1);
    // Every call that returns 0 has consumed a record or closed the
    // subdocument, so a read per byte is more than enough.
    ASSERT_NE(decodeAll(file, host, static_cast<long>(bytes.size())), -1);
    EXPECT_EQ(host.lastRoutine, VW_RTN_SIGNAL_BREAK);
    EXPECT_EQ(host.lastBreak, VW_BREAK_END);
    EXPECT_EQ(host.endBreaks, 1u);
  }
}

// The same as a trace: three stops and a subdocument left open give five
// calls, each after the last stop starting anew, and the same text as a
// host that never stops.
TEST(HostileHost, AcceptingEveryStopKeepsTheText) {
  m11doc::Document doc("0 ");
  const std::string stop = m11doc::bytes({133, 4, 'A'});
  doc.text("one" + stop).text("two" + stop).text("<BF=1>x" + stop).text("end");
  auto textOf = [&](int32_t answer, int &reads) {
    m11test::MemoryBlockFile file(doc.bytes());
    FilterProc *p = VwAllocProc();
    CharFile *cf = nullptr;
    VwLocalUp(file.bf(), &cf, p);
    m11test::RecordingHost host;
    host.attach(p);
    host.defaultAnswer = answer;
    StreamFileInfo info;
    VwStreamOpen(cf, 0, nullptr, &info, p);
    reads = 0;
    while (reads < 100 && VwStreamRead(cf, p) != -1) ++reads;
    std::string text;
    for (const std::string &call : host.calls) {
      std::istringstream fields(call);
      std::string routine;
      int ch = 0;
      fields >> routine >> ch;
      if (routine == "EmitChar" || routine == "EmitCharClass") text += static_cast<char>(ch);
    }
    BlockFile *back = nullptr;
    VwLocalDown(cf, &back, nullptr);
    VwFreeProc(p);
    return std::make_pair(text, host.calls.back());
  };
  int stoppingReads = 0;
  int steadyReads = 0;
  const auto stopping = textOf(1, stoppingReads);
  const auto steady = textOf(0, steadyReads);
  EXPECT_EQ(stopping.first, "onetwo<BF=1>xend");
  EXPECT_EQ(stopping.first, steady.first);
  EXPECT_EQ(stoppingReads, 4);  // three stops and break 7, then the call that returns -1
  EXPECT_EQ(steadyReads, 0);
  EXPECT_EQ(stopping.second, "SignalBreak 2 0 -> 1");
}

// The filter reads from where its buffer says it is, never from where the
// host's file happens to stand: moving the file at every output call,
// between VwStreamRead calls, or answering with short reads changes
// nothing in the output.
TEST(HostileHost, AFileMovedBehindTheReadersBackStillGivesTheRightBytes) {
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE("document seed " + std::to_string(seed));
    const std::vector<uint8_t> bytes = m11hard::RandomDocument(seed).make();
    const long limit = static_cast<long>(bytes.size()) + 2;

    PlainFile still(bytes);
    LeanHost reference;
    reference.setAnswers(kMixedAnswers, 7);
    ASSERT_NE(decodeAll(still, reference, limit), -1);

    PlainFile moved(bytes);
    LeanHost jostling;
    jostling.setAnswers(kMixedAnswers, 7);
    jostling.moveOnEveryCall = &moved;
    ASSERT_NE(decodeAll(moved, jostling, limit), -1);
    EXPECT_EQ(jostling.digest, reference.digest);
    EXPECT_EQ(jostling.calls, reference.calls);

    for (uint32_t chunk : {1u, 3u, 500u}) {
      PlainFile trickle(bytes);
      trickle.chunk = chunk;
      LeanHost host;
      host.setAnswers(kMixedAnswers, 7);
      ASSERT_NE(decodeAll(trickle, host, limit), -1);
      EXPECT_EQ(host.digest, reference.digest) << "reads of at most " << chunk << " bytes";
    }
  }
}

TEST(HostileHost, AFileMovedBetweenReadCallsResumesWhereTheStreamStands) {
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE("document seed " + std::to_string(seed));
    const std::vector<uint8_t> bytes = m11hard::RandomDocument(seed).make();
    PlainFile still(bytes);
    LeanHost reference;
    reference.setAnswers(kAlwaysStop, 1);
    ASSERT_NE(decodeAll(still, reference, static_cast<long>(bytes.size())), -1);

    PlainFile moved(bytes);
    LeanHost host;
    host.setAnswers(kAlwaysStop, 1);
    FilterProc *p = VwAllocProc();
    CharFile *cf = nullptr;
    VwLocalUp(moved.bf(), &cf, p);
    host.attach(p);
    StreamFileInfo info;
    VwStreamOpen(cf, 0, nullptr, &info, p);
    VwStreamSection(nullptr, p);
    const uint32_t places[] = {0, moved.size, moved.size / 2 + 1, 499, 0xFFFFFFF0u};
    for (int reads = 0; VwStreamRead(cf, p) != -1; ++reads) {
      ASSERT_LT(reads, static_cast<int>(bytes.size()));
      moved.position = places[reads % 5];
    }
    BlockFile *back = nullptr;
    VwLocalDown(cf, &back, nullptr);
    VwFreeProc(p);
    EXPECT_EQ(host.digest, reference.digest);
  }
}

// Two streams of one document over a single BlockFile, read in turns: each
// moves the file under the other's feet, and each still gets its bytes.
TEST(HostileHost, TwoStreamsSharingOneFileEachGetTheirOwnBytes) {
  struct Reader {
    FilterProc *proc = VwAllocProc();
    CharFile *cf = nullptr;
    LeanHost host;
    bool ended = false;
  };
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("document seed " + std::to_string(seed));
    const std::vector<uint8_t> bytes = m11hard::RandomDocument(seed).make();
    PlainFile still(bytes);
    LeanHost reference;
    reference.setAnswers(kAlwaysStop, 1);
    ASSERT_NE(decodeAll(still, reference, static_cast<long>(bytes.size())), -1);

    PlainFile shared(bytes);
    Reader readers[2];
    for (Reader &r : readers) {
      VwLocalUp(shared.bf(), &r.cf, r.proc);
      r.host.setAnswers(kAlwaysStop, 1);
      r.host.attach(r.proc);
      StreamFileInfo info;
      VwStreamOpen(r.cf, 0, nullptr, &info, r.proc);
      VwStreamSection(nullptr, r.proc);
    }
    for (long turn = 0; !(readers[0].ended && readers[1].ended); ++turn) {
      ASSERT_LT(turn, 2 * static_cast<long>(bytes.size()));
      Reader &r = readers[turn % 2];
      if (!r.ended) r.ended = VwStreamRead(r.cf, r.proc) == -1;
    }
    for (Reader &r : readers) {
      EXPECT_EQ(r.host.digest, reference.digest);
      BlockFile *back = nullptr;
      VwLocalDown(r.cf, &back, nullptr);
      VwFreeProc(r.proc);
    }
  }
}

}  // namespace
