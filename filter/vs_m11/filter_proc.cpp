// FilterProc lifetime, output routine registration, user words and the
// save area.
#include <cstdlib>
#include <cstring>

#include "filter_proc.h"
#include "output_routines.h"

extern "C" {

int32_t SODummy(void) { return 0; }

// Only these two fields are set; the routine slots stay indeterminate until VwLocalUp fills them,
// which also discards earlier registrations.
FilterProc *VwAllocProc(void) {
  auto *p = static_cast<FilterProc *>(std::malloc(sizeof(FilterProc)));
  if (p != nullptr) {
    p->routineChanges = 0;
    p->rulerLayout.valid = false;
  }
  return p;
}

void VwFreeProc(FilterProc *p) { std::free(p); }

void VwSetUser(SoUser user1, SoUser user2, FilterProc *p) {
  p->user1 = user1;
  p->user2 = user2;
}

void VwSetSoRtn(int32_t id, SoRtn rtn, FilterProc *p) {
  const int16_t routineId = static_cast<int16_t>(id);
  // Ids 0 and 66 are ignored; either would index outside the table.
  if (routineId < 1 || routineId > VW_ROUTINE_COUNT) return;
  vs_m11::setRoutine(*p, routineId, rtn);
}

// The routines and user words lie beyond these 260 bytes, so VwSetData leaves the host's
// registrations alone.
void VwGetData(void *block, FilterProc *p) { std::memcpy(block, p, kSaveAreaSize); }

void VwSetData(const void *block, FilterProc *p) { std::memcpy(p, block, kSaveAreaSize); }

}  // extern "C"
