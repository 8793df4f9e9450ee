/* A library with every entry point name of the filter's interface that is
 * not the Mass 11 filter: it answers another filter id or, built with
 * FAKE_FILTER_ID 1031, the right one with an entry table that does not hold
 * its own entry points. m11view must refuse it before it reads any
 * document, so only the two information entry points are real; the rest are
 * never called. */
#include <stdint.h>
#include <string.h>

typedef void (*Entry)(void);

#ifndef FAKE_FILTER_ID
#define FAKE_FILTER_ID 999
#endif

enum { kSaveAreaRequest = 1, kFilterIdsRequest = 7, kSaveAreaSize = 260 };

static void Unused(void) {}

void VwGetRtns(Entry *table, int32_t version) {
  (void)version;
  for (int i = 0; i < 19; ++i) table[i] = Unused;
}

int32_t VwGetInfo(void *answer, int32_t request, void *unused) {
  (void)unused;
  uint16_t value = 0;
  switch (request & 0xFFFF) {
    case kFilterIdsRequest: value = FAKE_FILTER_ID; break;
    case kSaveAreaRequest: value = kSaveAreaSize; break;
    default: return 0;
  }
  memcpy(answer, &value, sizeof value);
  return 1;
}

#define PRESENT(name) \
  void name(void) {}
PRESENT(VwStreamOpen)
PRESENT(VwStreamSection)
PRESENT(VwStreamRead)
PRESENT(VwStreamTell)
PRESENT(VwStreamSeek)
PRESENT(VwGetData)
PRESENT(VwSetData)
PRESENT(VwLocalUp)
PRESENT(VwLocalDown)
PRESENT(VwAllocProc)
PRESENT(VwFreeProc)
PRESENT(VwSetUser)
PRESENT(VwSetSoRtn)
PRESENT(VwStreamClose)
PRESENT(VwStreamReadRecord)
PRESENT(VwDoSpecial)
PRESENT(VwGetSectionData)
PRESENT(VwSetSectionData)
PRESENT(SODummy)
