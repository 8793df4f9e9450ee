// The host's first contact: the EntryTable, the information requests, the
// identity record and the entry points that do nothing.
#include <cstring>

#include "filter_proc.h"

extern "C" {

// VwGetInfo walks this array to answer VW_INFO_FILTER_IDS, so each further element lengthens that
// answer by two bytes.
const OverlayId M11OverlayId[1] = {{VW_FILTER_ID, VW_FORMAT_CODE, "Mass 11"}};

}  // extern "C"

namespace {

// Erases the signature so that differently typed entry points fit one table; a caller must cast a
// slot back to the routine's exact type before calling it.
template <typename Fn>
VwEntry entry(Fn fn) {
  return reinterpret_cast<VwEntry>(fn);
}

// Copying bytes instead of storing through a cast pointer lets answer have any alignment; the
// value lands in the machine's own byte order.
void writeU16(void *answer, uint16_t value) { std::memcpy(answer, &value, sizeof value); }

void writeU32(void *answer, uint32_t value) { std::memcpy(answer, &value, sizeof value); }

// Fixed texts rather than the compiler's __DATE__/__TIME__, so that every
// build of the library is the same byte for byte.
constexpr char kBuildDate[] = "Oct 12 1995";
constexpr char kBuildTime[] = "16:55:44";
// Both sizes count the closing NUL (11 + 1 and 8 + 1), which VwGetInfo copies along with the text.
static_assert(sizeof kBuildDate == 12 && sizeof kBuildTime == 9);

constexpr uint16_t kStaticDataSize = 806;

}  // namespace

extern "C" {

void VwGetRtns(VwEntry *table, int32_t version) {
  table[VW_ENTRY_STREAM_OPEN] = entry(&VwStreamOpen);
  table[VW_ENTRY_STREAM_SECTION] = entry(&VwStreamSection);
  table[VW_ENTRY_STREAM_READ] = entry(&VwStreamRead);
  table[VW_ENTRY_STREAM_TELL] = entry(&VwStreamTell);
  table[VW_ENTRY_STREAM_SEEK] = entry(&VwStreamSeek);
  table[VW_ENTRY_GET_INFO] = entry(&VwGetInfo);
  table[VW_ENTRY_GET_DATA] = entry(&VwGetData);
  table[VW_ENTRY_SET_DATA] = entry(&VwSetData);
  table[VW_ENTRY_LOCAL_UP] = entry(&VwLocalUp);
  table[VW_ENTRY_LOCAL_DOWN] = entry(&VwLocalDown);
  table[VW_ENTRY_ALLOC_PROC] = entry(&VwAllocProc);
  table[VW_ENTRY_FREE_PROC] = entry(&VwFreeProc);
  table[VW_ENTRY_SET_USER] = entry(&VwSetUser);
  table[VW_ENTRY_SET_SO_RTN] = entry(&VwSetSoRtn);
  table[VW_ENTRY_STREAM_CLOSE] = entry(&VwStreamClose);
  // The table is the host's memory, so the two empty slots are nulled explicitly rather than left
  // with whatever was there.
  table[VW_ENTRY_NULL15] = nullptr;
  table[VW_ENTRY_NULL16] = nullptr;
  table[VW_ENTRY_STREAM_READ_RECORD] = entry(&VwStreamReadRecord);
  // Older hosts have only 18 slots: slot 18 is not even cleared for them.
  if (static_cast<uint16_t>(version) >= VW_INTERFACE_VERSION_DO_SPECIAL) {
    table[VW_ENTRY_DO_SPECIAL] = entry(&VwDoSpecial);
  }
}

// Returns 1 when answered, or 0 with answer untouched for an unknown request. The host must supply
// room to suit the request: two bytes for most, four for the magic number, 12 and 9 for the build
// texts. Only the low 16 bits of request count, so 0x10002 asks the same as 2.
int32_t VwGetInfo(void *answer, int32_t request, void *) {
  switch (static_cast<uint16_t>(request)) {
    case VW_INFO_SAVE_AREA_SIZE: writeU16(answer, kSaveAreaSize); break;
    case VW_INFO_FILTER_DATA_SIZE: writeU16(answer, kFilterDataSize); break;
    case VW_INFO_STATIC_DATA_SIZE: writeU16(answer, kStaticDataSize); break;
    case VW_INFO_CONST_4: writeU16(answer, 400); break;
    case VW_INFO_CONST_5: writeU16(answer, 440); break;
    case VW_INFO_CONST_6: writeU16(answer, 1); break;
    case VW_INFO_FILTER_IDS: {
      auto *out = static_cast<unsigned char *>(answer);
      // Ids are packed back to back with no count or terminator.
      for (const OverlayId &id : M11OverlayId) {
        writeU16(out, id.filterId);
        out += sizeof(uint16_t);
      }
      break;
    }
    case VW_INFO_BUILD_DATE: std::memcpy(answer, kBuildDate, sizeof kBuildDate); break;
    case VW_INFO_BUILD_TIME: std::memcpy(answer, kBuildTime, sizeof kBuildTime); break;
    case VW_INFO_CONST_10: writeU16(answer, 0); break;
    case VW_INFO_CONST_11: writeU16(answer, 0); break;
    case VW_INFO_MAGIC: writeU32(answer, 0x12345678u); break;
    default: return 0;
  }
  return 1;
}

// Empty bodies give the table real addresses, so a host may call these slots without a null test.
void VwStreamClose(void *, void *) {}
void VwStreamReadRecord(void *, void *, void *) {}
void VwDoSpecial(void *, void *, void *, void *, void *, void *) {}
void VwGetSectionData(void *, void *) {}
void VwSetSectionData(void *, void *) {}

}  // extern "C"
