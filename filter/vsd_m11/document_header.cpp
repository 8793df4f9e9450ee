// The document header: of its 500 bytes only the margin base is read.
#include "decoder.h"
#include "vs_m11/char_file.h"

namespace vsd_m11 {
namespace {

namespace fmt = m11_format;

// The margin base in columns: one or two ASCII digits, the second a space
// when absent. Nothing is validated: every byte counts as its code minus 48,
// a missing first byte as -1 and a missing second as 255, in wrap-around
// 32-bit arithmetic.
uint32_t readMarginColumns(CharFile *f) {
  const int32_t first = vs_m11::getByte(f);
  const uint32_t second = static_cast<uint32_t>(vs_m11::getByte(f)) & 0xFFu;
  uint32_t columns = static_cast<uint32_t>(first) - 48u;
  if (second != fmt::kNoSecondDigit) columns = 10u * columns + (second - 48u);
  return columns;
}

}  // namespace

void readDocumentHeader(FilterProc &p, CharFile *f) {
  VwCharSeek(f, static_cast<int32_t>(fmt::kMarginDigitsOffset), VW_SEEK_SET);
  p.decoder.marginBase = static_cast<int32_t>(fmt::kTwipsPerColumn * readMarginColumns(f));
  VwCharSeek(f, static_cast<int32_t>(fmt::kHeaderSize), VW_SEEK_SET);
}

}  // namespace vsd_m11
