#include "paper.h"

#include <algorithm>

namespace m11view {
namespace {

// 64 bits in, clamped out: a damaged document's positions may be any
// 32-bit values.
int32_t clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// An area that starts on the paper keeps its width, however wide: its right
// edge does not matter.
int32_t horizontalShift(const Paper &paper, int32_t marginBase, int32_t left, int32_t /*right*/) {
  const bool startsOnThePaper = left >= 0 && left < paper.width;
  if (startsOnThePaper) return 0;
  return clamped(int64_t{kUsualLeftMargin} - marginBase);
}

TextArea placeOnPaper(int32_t left, int32_t right, const Paper &paper) {
  const int32_t r = std::max(left, right);
  const int64_t shift = horizontalShift(paper, left, left, r);
  return {clamped(left + shift), clamped(r + shift)};
}

}  // namespace m11view
