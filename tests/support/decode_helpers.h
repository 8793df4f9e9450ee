// Drives the filter over a document in memory the way a host does, for the
// decoder tests: one stream (BlockFile, CharFile, FilterProc and recording
// host), whole-document reads split per VwStreamRead call, and the calls of
// one document with the fixed call-start frame taken off.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "m11_document.h"
#include "memory_block_file.h"
#include "recording_host.h"

namespace m11test {

using Calls = std::vector<std::string>;
using SaveArea = std::array<uint8_t, VW_SAVE_AREA_SIZE>;

// What every VwStreamRead call announces first when the margin base is 0,
// no subdocument is open and no ruler has been seen.
inline const Calls kCallStart = {"SetAlignment 1", "SetMargins 0 10800", "SetIndents 0 0 0"};
inline const std::string kEndBreak = "SignalBreak 2 0 -> 0";

// One host stream over `bytes`. Not movable: the recording host's address
// is the user word the filter hands back.
class HostStream {
 public:
  explicit HostStream(std::vector<uint8_t> bytes) : file_(std::move(bytes)) {
    proc_ = VwAllocProc();
    VwLocalUp(file_.bf(), &cf_, proc_);
    host.attach(proc_);
  }
  explicit HostStream(const m11doc::Document &doc) : HostStream(doc.bytes()) {}
  HostStream(const HostStream &) = delete;
  HostStream &operator=(const HostStream &) = delete;
  ~HostStream() {
    BlockFile *back = nullptr;
    if (cf_ != nullptr) VwLocalDown(cf_, &back, nullptr);
    VwFreeProc(proc_);
  }

  int32_t open() { return VwStreamOpen(cf_, 0, nullptr, &info, proc_); }
  int32_t read() { return VwStreamRead(cf_, proc_); }

  // One VwStreamRead call; the calls it made, and its result in *result.
  Calls readCalls(int32_t *result = nullptr) {
    host.clear();
    const int32_t r = read();
    if (result != nullptr) *result = r;
    return host.calls;
  }

  uint32_t tell() {
    uint32_t pos = 0xDEADBEEF;
    EXPECT_EQ(VwStreamTell(cf_, &pos), 0);
    return pos;
  }
  void seek(uint32_t pos) { EXPECT_EQ(VwStreamSeek(cf_, &pos), 0); }
  SaveArea saveArea() {
    SaveArea block{};
    VwGetData(block.data(), proc_);
    return block;
  }
  void restore(const SaveArea &block) { VwSetData(block.data(), proc_); }

  FilterProc *proc() { return proc_; }
  CharFile *charFile() { return cf_; }

  RecordingHost host;
  StreamFileInfo info{};

 private:
  MemoryBlockFile file_;
  FilterProc *proc_ = nullptr;
  CharFile *cf_ = nullptr;
};

// One VwStreamRead call as the host saw it: the calls, the result, and the
// position and save area the host would keep right after it.
struct ReadCall {
  Calls calls;
  int32_t result = 0;
  uint32_t positionAfter = 0;
  SaveArea saveAreaAfter{};
  std::vector<int32_t> answersGiven;  // to its SignalBreak calls, in order
};

// Reads from where `stream` stands until VwStreamRead returns -1 (at most
// `maxCalls` calls), answering SignalBreak from stream.host.answers.
inline std::vector<ReadCall> readToEnd(HostStream &stream, int maxCalls = 64) {
  std::vector<ReadCall> out;
  for (int i = 0; i < maxCalls; ++i) {
    const std::size_t answersBefore = stream.host.answers.size();
    const std::vector<int32_t> pending(stream.host.answers.begin(), stream.host.answers.end());
    ReadCall call;
    call.calls = stream.readCalls(&call.result);
    const std::size_t used = answersBefore - stream.host.answers.size();
    call.answersGiven.assign(pending.begin(), pending.begin() + static_cast<long>(used));
    call.positionAfter = stream.tell();
    call.saveAreaAfter = stream.saveArea();
    out.push_back(std::move(call));
    if (out.back().result == -1) return out;
  }
  ADD_FAILURE() << "VwStreamRead did not reach the end in " << maxCalls << " calls";
  return out;
}

// Opens `doc` and reads all of it, answering SignalBreak with `answers` in
// turn (0 after the last).
inline std::vector<ReadCall> readAll(const m11doc::Document &doc,
                                     std::initializer_list<int32_t> answers = {}) {
  HostStream stream(doc);
  stream.host.answers.assign(answers.begin(), answers.end());
  EXPECT_EQ(stream.open(), 0);
  return readToEnd(stream);
}

// The calls of `doc` read in a single VwStreamRead call with every break
// answered 0, with the call-start announcements (margin base 0, no ruler)
// and the final end break taken off. A missing frame fails the test and the
// calls come back whole.
inline Calls decodedCalls(const m11doc::Document &doc) {
  const std::vector<ReadCall> reads = readAll(doc);
  EXPECT_EQ(reads.size(), 1u) << "the document should read in one call";
  const Calls &calls = reads.front().calls;
  const bool framed = calls.size() >= kCallStart.size() + 1 &&
                      std::equal(kCallStart.begin(), kCallStart.end(), calls.begin()) &&
                      calls.back() == kEndBreak;
  EXPECT_TRUE(framed) << "calls lack the call-start announcements or the end break";
  if (!framed) return calls;
  return Calls(calls.begin() + static_cast<long>(kCallStart.size()), calls.end() - 1);
}

// The calls of one text record with body `body`.
inline Calls textCalls(std::string_view body) {
  m11doc::Document doc;
  doc.text(body);
  return decodedCalls(doc);
}

// A row of a table of text bodies: the body of one text record, the calls
// it must make (textCalls: without the call-start frame and the end break)
// and why.
struct BodyCase {
  std::string body;
  Calls expected;
  const char *why;
};

// Checks every row of the table, each under its reason.
inline void expectBodies(std::initializer_list<BodyCase> cases) {
  for (const BodyCase &c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(textCalls(c.body), c.expected);
  }
}

// "EmitChar c" for each byte of `text`.
inline Calls emitChars(std::string_view text) {
  Calls out;
  for (unsigned char c : text) out.push_back("EmitChar " + std::to_string(c));
  return out;
}

// "EmitCharClass c cls" for each byte of `text`.
inline Calls classChars(std::string_view text, int cls) {
  Calls out;
  for (unsigned char c : text) {
    out.push_back("EmitCharClass " + std::to_string(c) + " " + std::to_string(cls));
  }
  return out;
}

// The pieces one after the other.
inline Calls join(std::initializer_list<Calls> pieces) {
  Calls out;
  for (const Calls &piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

}  // namespace m11test
