// Stream open, section and position.
#include <cstring>

#include "char_file.h"
#include "filter_proc.h"
#include "output_routines.h"
#include "vsd_m11/decoder.h"

extern "C" {

int32_t VwStreamOpen(CharFile *f, int32_t, void *, StreamFileInfo *info, FilterProc *p) {
  std::memset(p, 0, kFilterDataSize);
  // The layout lies outside the filter data just cleared, so it needs its own reset: left valid,
  // it would match an equal ruler text and announce tab stops that the clearing has zeroed.
  p->rulerLayout.valid = false;

  info->formatCode = VW_FORMAT_CODE;
  info->formatSubcode = 1;
  static_assert(sizeof info->formatName == sizeof "Mass 11");
  std::strcpy(info->formatName, M11OverlayId[0].formatName);

  // Must follow the clearing, which would wipe the margin base stored here.
  vsd_m11::readDocumentHeader(*p, f);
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
