// Stream open, section and position.
#include <cstring>

#include "char_file.h"
#include "filter_proc.h"
#include "output_routines.h"

namespace {

constexpr int32_t kMarginDigitsOffset = 115;  // two ASCII digits of the margin base
constexpr int32_t kFirstRecordOffset = 500;
constexpr uint32_t kTwipsPerColumn = 144;

// The margin base in columns: one or two ASCII digits, the second a space
// when absent. Nothing is validated: every byte counts as its code minus 48,
// a missing first byte as -1 and a missing second as 255, in wrap-around
// 32-bit arithmetic.
uint32_t readMarginColumns(CharFile *f) {
  const int32_t first = vs_m11::getByte(f);
  const uint32_t second = static_cast<uint32_t>(vs_m11::getByte(f)) & 0xFFu;
  uint32_t columns = static_cast<uint32_t>(first) - 48u;
  if (second != ' ') columns = 10u * columns + (second - 48u);
  return columns;
}

}  // namespace

extern "C" {

int32_t VwStreamOpen(CharFile *f, int32_t, void *, StreamFileInfo *info, FilterProc *p) {
  std::memset(p, 0, kFilterDataSize);

  info->formatCode = VW_FORMAT_CODE;
  info->formatSubcode = 1;
  static_assert(sizeof info->formatName == sizeof "Mass 11");
  std::strcpy(info->formatName, M11OverlayId[0].formatName);

  VwCharSeek(f, kMarginDigitsOffset, VW_SEEK_SET);
  p->marginBase = static_cast<int32_t>(kTwipsPerColumn * readMarginColumns(f));
  VwCharSeek(f, kFirstRecordOffset, VW_SEEK_SET);
  return 0;
}

int32_t VwStreamSection(void *, FilterProc *p) {
  vs_m11::setSectionKind(*p);
  return 0;
}

int32_t VwStreamTell(CharFile *f, uint32_t *pos) {
  *pos = VwCharTell(f);
  return 0;
}

int32_t VwStreamSeek(CharFile *f, const uint32_t *pos) {
  VwCharSeek(f, static_cast<int32_t>(*pos), VW_SEEK_SET);
  return 0;
}

}  // extern "C"
