#include "format_check.h"

#include <algorithm>

#include "m11_format.h"

namespace m11view {
namespace {

using m11_format::kHeaderSize;
// A record length counts the type byte and a body that fits the buffer.
constexpr uint32_t kLongestRecord = m11_format::kRecordBufSize;
// Below half of printable bytes, text records are not text. Documents
// damaged or full of escape sequences stay above that (0.59 at the least
// among generated ones, 0.79 for text with an escape sequence every 11
// bytes); random bytes give 0.37.
constexpr size_t kPrintableShareDivisor = 2;
constexpr size_t kEnoughTextToJudge = 64;

struct RecordCount {
  int plausible = 0;    // lengths from 1 to 1024
  int implausible = 0;  // longer than any record
  bool firstIsImplausible = false;
  size_t firstBad = 0;  // offset of the first implausible record
  uint32_t firstBadLength = 0;
  size_t textBytes = 0;       // in the bodies of plausible text records
  size_t printableBytes = 0;  // of those, printable ASCII
};


void countText(const uint8_t *body, size_t size, RecordCount &count) {
  count.textBytes += size;
  for (size_t i = 0; i < size; ++i) count.printableBytes += body[i] >= 32 && body[i] < 127;
}

// Walks the framing as a reader does, from the end of the header to the end
// of the bytes at hand; a record whose body runs past them (a file cut off,
// or the end of the 64 KB) ends the walk without counting against it.
RecordCount countRecords(const uint8_t *data, size_t size) {
  RecordCount count;
  size_t at = kHeaderSize;
  for (;;) {
    if (at % 2 != 0) ++at;  // the pad byte
    if (at + 2 > size) break;
    const uint32_t length = data[at] | uint32_t{data[at + 1]} << 8;
    // A length of 0 is a reader's no-op: files padded with zero bytes to
    // the end of their last block are full of them.
    if (length == 0) {
      at += 2;
      continue;
    }
    if (length > kLongestRecord) {
      if (count.plausible == 0) count.firstIsImplausible = true;
      if (count.implausible++ == 0) {
        count.firstBad = at;
        count.firstBadLength = length;
      }
    } else {
      ++count.plausible;
      if (at + 2 < size && data[at + 2] != m11_format::kRulerRecordType) {
        countText(data + at + 3, std::min<size_t>(length - 1, size - (at + 3)), count);
      }
    }
    at += 2 + length;
  }
  return count;
}

}  // namespace

FormatVerdict checkFormat(const uint8_t *data, size_t size, uint64_t fileSize) {
  if (fileSize < kHeaderSize) {
    return {false, "the file is shorter than the " + std::to_string(kHeaderSize) + "-byte header"};
  }
  const RecordCount c = countRecords(data, std::min<size_t>(size, kFormatCheckBytes));
  // Foreign bytes give an impossible length at once and seldom a possible
  // one after it; damage leaves the first record and most others as they
  // are.
  if (c.firstIsImplausible && c.implausible >= c.plausible) {
    return {false, std::to_string(c.implausible) + " of " +
                       std::to_string(c.plausible + c.implausible) +
                       " record lengths after the header are impossible, the first " +
                       std::to_string(c.firstBadLength) + " at offset " +
                       std::to_string(c.firstBad)};
  }
  // Text records of documents are mostly printable text (commands and
  // escape sequences included); the bytes of a program or a picture that
  // happen to frame as records are not.
  if (c.textBytes >= kEnoughTextToJudge &&
      c.printableBytes * kPrintableShareDivisor < c.textBytes) {
    return {false, "its records hold no text: " +
                       std::to_string(c.printableBytes * 100 / c.textBytes) +
                       "% of their bytes are printable"};
  }
  return {};
}

}  // namespace m11view
