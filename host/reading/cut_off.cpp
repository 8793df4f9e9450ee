#include "cut_off.h"

#include <vector>

#include "codes.h"
#include "m11_format.h"

namespace m11view {
namespace {

// The framing is walked through a window of the file, refilled from the
// record at hand: records are short, so each refill serves many of them.
constexpr uint64_t kWindowSize = 64 * 1024;

class FileWindow {
 public:
  explicit FileWindow(HostBlockFile &file) : file_(file), bytes_(kWindowSize) {}

  // The two bytes at `at` (at + 2 <= the file's size); false when they
  // cannot be read back.
  bool twoBytesAt(uint64_t at, uint8_t &low, uint8_t &high) {
    if (at < start_ || at + 2 > start_ + held_) {
      start_ = at;
      held_ = peek(file_, at, bytes_.data(), kWindowSize);
      if (held_ < 2) return false;
    }
    low = bytes_[at - start_];
    high = bytes_[at - start_ + 1];
    return true;
  }

 private:
  HostBlockFile &file_;
  std::vector<uint8_t> bytes_;
  uint64_t start_ = 0, held_ = 0;
};

CutOff recordCutOff(uint64_t size, uint32_t declared, uint64_t there) {
  return {size, "the last record declares " + std::to_string(declared) + " bytes, " +
                    std::to_string(there) + (there == 1 ? " is there" : " are there")};
}

}  // namespace

void DocumentEndWatch::breakSignalled(int32_t code) {
  switch (code) {
    case VW_BREAK_STOP:
      paragraphOpen_ = false;
      closedAtEnd_ = 0;
      break;
    case VW_BREAK_SUBDOC_OPEN:
      content();
      break;
    case VW_BREAK_SUBDOC_CLOSE:
      // A close with nothing open (a stray end command) closes nothing.
      closedAtEnd_ = openKind_;
      openKind_ = 0;
      break;
    default: break;
  }
}

std::optional<std::string> DocumentEndWatch::cutReason() const {
  if (closedAtEnd_ != 0) {
    return "the document ends inside a " + std::string(subdocumentClass(closedAtEnd_));
  }
  if (paragraphOpen_) return "the document ends inside a paragraph";
  return std::nullopt;
}

// As the filter's record loop: a pad byte where a record would begin at
// an odd offset, a length of two bytes (0: no record, the loop goes on),
// then as many bytes as the length says.
std::optional<CutOff> cutOffInFraming(HostBlockFile &file) {
  const uint64_t size = file.size;
  FileWindow window(file);
  uint64_t at = m11_format::kHeaderSize;
  for (;;) {
    at += at % 2;
    if (at >= size) return std::nullopt;
    if (at + 2 > size) return CutOff{size, "the file ends inside the length of a record"};
    uint8_t low = 0, high = 0;
    if (!window.twoBytesAt(at, low, high)) return std::nullopt;
    const uint32_t length = low | uint32_t{high} << 8;
    const uint64_t there = size - (at + 2);
    if (length > there) return recordCutOff(size, length, there);
    at += 2 + length;
  }
}

std::optional<CutOff> findCutOff(HostBlockFile &file, bool looksLikeDocument,
                                 const DocumentEndWatch &watch) {
  if (!looksLikeDocument || readInPart(file) || file.size < m11_format::kHeaderSize) return std::nullopt;
  std::optional<CutOff> cutOff = cutOffInFraming(file);
  const std::optional<std::string> reason = watch.cutReason();
  if (!reason) return cutOff;
  if (!cutOff) return CutOff{file.size, *reason};
  cutOff->reason += "; " + *reason;
  return cutOff;
}

std::string cutOffMessage(const CutOff &cutOff) {
  return "cut off at byte " + std::to_string(cutOff.at) + " (" + cutOff.reason + ")";
}

}  // namespace m11view
