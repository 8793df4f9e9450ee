// Fuzz target: one whole document through the entry points, as a host
// drives it. The input is the document's bytes followed by 16 control bytes
// (shorter inputs are all document and use zero control):
//
//   0-7   answers to SignalBreak, 2 bits each, cycled (see CheckingHost)
//   8-9   routines left unregistered (bit k: the k-th of CheckingHost's list)
//   10    flags: 1 short reads, 2 move the file between reads, 4 move it at
//         every output call, 8 start with a save area made of document
//         bytes, 16 open the stream a second time after one read
//   11    the size of a short read, 1 to 256
//   12    bit i: after read i returns 0, go back to an earlier save point
//   13-15 which save points to go back to
//
// Beyond the sanitizers, the target checks what a host relies on: output
// arguments in their documented ranges, the document ending (with a bound
// on the number of reads), going back to a saved position and save area
// repeating the very output calls made there the first time, and short
// reads or a moving file changing nothing in the output.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "checking_host.h"
#include "scripted_file.h"

namespace {

using m11fuzz::CheckingHost;
using m11fuzz::require;
using m11fuzz::ScriptedFile;

constexpr std::size_t kControlSize = 16;

enum Flag : uint8_t {
  kShortReads = 1,
  kMoveBetweenReads = 2,
  kMoveDuringReads = 4,
  kHostileSaveArea = 8,
  kOpenTwice = 16,
};

struct Control {
  uint64_t answers = 0;
  uint16_t leaveOut = 0;
  uint8_t flags = 0;
  uint8_t chunk = 0;
  uint8_t excursions = 0;
  uint8_t picks[3] = {};

  static Control from(const uint8_t *bytes) {
    Control c;
    std::memcpy(&c.answers, bytes, 8);
    c.leaveOut = static_cast<uint16_t>(bytes[8] | bytes[9] << 8);
    c.flags = bytes[10];
    c.chunk = bytes[11];
    c.excursions = bytes[12];
    std::memcpy(c.picks, bytes + 13, 3);
    return c;
  }
};

// The place before a VwStreamRead call and what that call did.
struct SavePoint {
  uint32_t position = 0;
  std::array<uint8_t, VW_SAVE_AREA_SIZE> saveArea{};
  uint64_t digest = 0;
  std::vector<int32_t> answers;
  int32_t result = 0;
};

class Session {
 public:
  Session(std::vector<uint8_t> document, const Control &control)
      : file_(std::move(document)), control_(control) {
    if (control.flags & kShortReads) file_.chunk = 1u + control.chunk;
    proc_ = VwAllocProc();
    require(proc_ != nullptr, "VwAllocProc");
    VwLocalUp(file_.bf(), &cf_, proc_);
    require(cf_ != nullptr, "VwLocalUp");
    host_.setPattern(control.answers);
    host_.attach(proc_, control.leaveOut);
    if (control.flags & kMoveDuringReads) host_.moveOnEveryCall = &file_;
  }
  ~Session() {
    BlockFile *back = nullptr;
    VwLocalDown(cf_, &back, nullptr);
    require(back == file_.bf(), "VwLocalDown hands back another file");
    require(file_.closes == 0, "the filter closed the host's file");
    VwFreeProc(proc_);
  }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  // Decodes the document and returns a digest of everything the first
  // pass through it reported.
  uint64_t run() {
    open();
    if (control_.flags & kOpenTwice) {
      host_.startCall();
      VwStreamRead(cf_, proc_);
      open();
    }
    VwStreamSection(nullptr, proc_);
    if (control_.flags & kHostileSaveArea) restoreHostileSaveArea();
    readToTheEnd();
    for (uint8_t pick : control_.picks) goBack(pick);
    return passDigest_;
  }

 private:
  ScriptedFile file_;
  Control control_;
  CheckingHost host_;
  FilterProc *proc_ = nullptr;
  CharFile *cf_ = nullptr;
  std::vector<SavePoint> points_;
  uint64_t passDigest_ = 0;

  void open() {
    StreamFileInfo info;
    std::memset(&info, 0xA5, sizeof info);
    require(VwStreamOpen(cf_, 0, nullptr, &info, proc_) == 0, "VwStreamOpen result");
    require(info.formatCode == VW_FORMAT_CODE && info.formatSubcode == 1, "StreamFileInfo codes");
    require(std::memcmp(info.formatName, "Mass 11", 8) == 0, "StreamFileInfo name");
  }

  void restoreHostileSaveArea() {
    std::array<uint8_t, VW_SAVE_AREA_SIZE> area{};
    for (std::size_t i = 0; i < area.size() && i < file_.data.size(); ++i) area[i] = file_.data[i];
    VwSetData(area.data(), proc_);
    host_.savedAreaIsHostile = true;
  }

  SavePoint here() {
    SavePoint point;
    VwStreamTell(cf_, &point.position);
    VwGetData(point.saveArea.data(), proc_);
    return point;
  }

  void readToTheEnd() {
    // Every call that returns 0 has consumed a record (at least two bytes)
    // or closed the open subdocument; anything beyond this bound is a hang.
    const std::size_t limit = file_.data.size() + 8;
    for (std::size_t reads = 1;; ++reads) {
      SavePoint point = here();
      host_.startCall();
      const int32_t result = VwStreamRead(cf_, proc_);
      require(result == 0 || result == -1, "VwStreamRead result", result);
      require(reads <= limit, "the document does not end", static_cast<long>(reads));
      point.digest = host_.digest;
      point.answers = host_.given;
      point.result = result;
      passDigest_ = (passDigest_ ^ host_.digest ^ static_cast<uint32_t>(result)) * 1099511628211ull;
      if (reads > 1) points_.push_back(std::move(point));  // only places after a 0
      if (result == -1) return;
      if (reads <= 8 && (control_.excursions >> (reads - 1) & 1u)) excursion(reads);
      if (control_.flags & kMoveBetweenReads) {
        file_.position = static_cast<uint32_t>(reads * 2654435761u);
      }
    }
  }

  // Decodes one call from an earlier place and comes back: the stream must
  // go on as if it had never left.
  void excursion(std::size_t reads) {
    if (points_.empty()) return;
    const SavePoint back = here();
    goBack(control_.picks[reads % 3]);
    VwStreamSeek(cf_, &back.position);
    VwSetData(back.saveArea.data(), proc_);
  }

  void goBack(uint8_t pick) {
    if (points_.empty()) return;
    const SavePoint &point = points_[pick % points_.size()];
    VwStreamSeek(cf_, &point.position);
    VwSetData(point.saveArea.data(), proc_);
    host_.startReplay(point.answers);
    const int32_t result = VwStreamRead(cf_, proc_);
    require(result == point.result, "a resumed call returns otherwise", result, point.result);
    require(host_.digest == point.digest, "a resumed call makes other output calls",
            static_cast<long>(point.position));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  Control control;
  std::size_t documentSize = size;
  if (size >= kControlSize) {
    documentSize = size - kControlSize;
    control = Control::from(data + documentSize);
  }
  const std::vector<uint8_t> document(data, data + documentSize);
  const uint64_t seen = Session(document, control).run();
  // How the host's file hands out its bytes must not show in the output:
  // the same document read plainly reports the very same calls.
  constexpr uint8_t kFileTricks = kShortReads | kMoveBetweenReads | kMoveDuringReads;
  if (control.flags & kFileTricks) {
    Control plain = control;
    plain.flags &= static_cast<uint8_t>(~kFileTricks);
    require(Session(document, plain).run() == seen, "the output depends on how the file is read");
  }
  return 0;
}
