// A host may stop after any call that returned 0, keep VwStreamTell and
// VwGetData, and come back later with VwStreamSeek and VwSetData: the call
// that follows must make exactly the output calls it made the first time,
// given the same answers to SignalBreak. Checked over many generated
// documents, coming back in a shuffled order, on the stream that took the
// save and on a second stream over the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "memory_block_file.h"
#include "random_document.h"
#include "recording_host.h"

namespace {

using m11test::MemoryBlockFile;
using m11test::RecordingHost;

// One stream over its own file object.
struct Stream {
  MemoryBlockFile file;
  FilterProc *proc = VwAllocProc();
  CharFile *cf = nullptr;
  RecordingHost host;

  explicit Stream(const std::vector<uint8_t> &bytes) : file(bytes) {
    VwLocalUp(file.bf(), &cf, proc);
    host.attach(proc);
    StreamFileInfo info;
    VwStreamOpen(cf, 0, nullptr, &info, proc);
    VwStreamSection(nullptr, proc);
    host.clear();
  }
  ~Stream() {
    BlockFile *back = nullptr;
    VwLocalDown(cf, &back, nullptr);
    VwFreeProc(proc);
  }
  Stream(const Stream &) = delete;
  Stream &operator=(const Stream &) = delete;
};

// The place before one VwStreamRead call and what that call did.
struct SavePoint {
  uint32_t position = 0;
  std::array<uint8_t, VW_SAVE_AREA_SIZE> saveArea{};
  std::vector<std::string> calls;
  std::deque<int32_t> answers;  // as the host gave them during the call
  int32_t result = 0;
};

std::deque<int32_t> answersIn(const std::vector<std::string> &calls) {
  std::deque<int32_t> answers;
  for (const std::string &line : calls) {
    if (line.rfind("SignalBreak ", 0) == 0) answers.push_back(std::stoi(line.substr(line.rfind(' '))));
  }
  return answers;
}

// Answers mostly 0 or 1, now and then 2 (which is no stop either).
std::deque<int32_t> randomAnswers(std::mt19937 &rng) {
  std::deque<int32_t> answers;
  for (int i = 0; i < 4000; ++i) answers.push_back(static_cast<int32_t>(rng() % 5 % 3));
  return answers;
}

// Decodes the whole document, recording a save point before every call
// that follows a call that returned 0.
std::vector<SavePoint> firstPass(Stream &s, std::mt19937 &rng) {
  s.host.answers = randomAnswers(rng);
  std::vector<SavePoint> points;
  int32_t result = 0;
  for (int reads = 0; result == 0 && reads < 100000; ++reads) {
    SavePoint point;
    VwStreamTell(s.cf, &point.position);
    VwGetData(point.saveArea.data(), s.proc);
    s.host.clear();
    result = VwStreamRead(s.cf, s.proc);
    point.calls = s.host.calls;
    point.answers = answersIn(point.calls);
    point.result = result;
    if (reads > 0) points.push_back(std::move(point));
  }
  EXPECT_EQ(result, -1) << "the document never ended";
  return points;
}

int32_t resume(Stream &s, const SavePoint &point) {
  VwStreamSeek(s.cf, &point.position);
  VwSetData(point.saveArea.data(), s.proc);
  s.host.clear();
  s.host.answers = point.answers;
  return VwStreamRead(s.cf, s.proc);
}

TEST(Resume, EverySavedPlaceGivesTheSameCallsAgainInAnyOrder) {
  std::mt19937 rng(20240511);
  std::size_t checked = 0;
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    SCOPED_TRACE("document seed " + std::to_string(seed));
    const std::vector<uint8_t> bytes = m11hard::RandomDocument(seed).make();
    Stream original(bytes);
    Stream other(bytes);
    std::vector<SavePoint> points = firstPass(original, rng);
    std::shuffle(points.begin(), points.end(), rng);
    for (std::size_t i = 0; i < points.size(); ++i) {
      Stream &s = i % 2 == 0 ? original : other;
      const int32_t result = resume(s, points[i]);
      ASSERT_EQ(s.host.calls, points[i].calls) << "resumed at " << points[i].position;
      ASSERT_EQ(result, points[i].result);
      ++checked;
    }
    EXPECT_EQ(original.host.badUserWords + other.host.badUserWords, 0);
  }
  // The generated documents must stop often enough for this to mean much.
  EXPECT_GT(checked, 2000u);
}

// A restored save area carries the open subdocument and the last ruler
// into a stream that never saw them.
TEST(Resume, SaveAreaBringsSubdocumentAndRulerToAnotherStream) {
  m11doc::Document doc("10");
  doc.ruler("..12L..T..J").text("a<BH=1>b" + m11doc::bytes({133, 4, 'A'})).text("cd");
  const std::vector<uint8_t> &bytes = doc.bytes();
  Stream first(bytes);
  first.host.answers = {0, 1};  // break 6: announce now; break 1: stop
  ASSERT_EQ(VwStreamRead(first.cf, first.proc), 0);
  SavePoint point;
  VwStreamTell(first.cf, &point.position);
  VwGetData(point.saveArea.data(), first.proc);
  first.host.clear();
  ASSERT_EQ(VwStreamRead(first.cf, first.proc), -1);
  point.calls = first.host.calls;

  Stream second(bytes);
  EXPECT_EQ(resume(second, point), -1);
  EXPECT_EQ(second.host.calls, point.calls);
  ASSERT_FALSE(second.host.calls.empty());
  EXPECT_EQ(second.host.calls.front(), "BeginSubdocument 1 3");
  EXPECT_NE(std::find(second.host.calls.begin(), second.host.calls.end(), "SetAlignment 4"),
            second.host.calls.end());
}

}  // namespace
