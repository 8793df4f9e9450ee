/*
 * Loads the filter library and hands out its stream functions only once it has proved to be the
 * expected filter. open() runs three checks in a fixed order and stops at the first that fails,
 * leaving a sentence in `error`: lookUpExports, checkIdentity, fillEntryTable. The first must
 * lead, because it fetches the getRtns_ and getInfo_ pointers that the other two call. The free
 * functions at the end work out default paths from the place of the running executable.
 */
#include "filter_library.h"

#include <algorithm>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <sys/stat.h>

namespace m11view {
namespace {

constexpr uint16_t kExpectedSaveAreaSize = VW_SAVE_AREA_SIZE;
constexpr uint16_t kExpectedFilterId = VW_FILTER_ID;
// The slot count doubles as the version number passed to the library, and fillEntryTable sizes its
// array by the same constant.
constexpr int32_t kInterfaceVersion = VW_ENTRY_TABLE_SLOTS;

// Every name that the library exports for hosts. A library lacking one of
// them is not this filter, whatever else it holds.
constexpr const char *kEntryPointNames[] = {
    "VwGetRtns",     "VwGetInfo",        "VwStreamOpen",   "VwStreamSection",
    "VwStreamRead",  "VwStreamTell",     "VwStreamSeek",   "VwGetData",
    "VwSetData",     "VwLocalUp",        "VwLocalDown",    "VwAllocProc",
    "VwFreeProc",    "VwSetUser",        "VwSetSoRtn",     "VwStreamClose",
    "VwStreamReadRecord", "VwDoSpecial", "VwGetSectionData", "VwSetSectionData",
    "SODummy",
};

// dlsym hands out object pointers; POSIX guarantees that a function's
// address survives the round trip, and the caller names the exact type.
template <typename Fn>
Fn symbolAs(void *handle, const char *name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

template <typename Fn>
Fn slotAs(VwEntry slot) {
  return reinterpret_cast<Fn>(slot);
}

// Gives "/opt/x/bin" for "/opt/x/bin/m11view". An empty result makes defaultFilterPlaces leave out
// the directories beside the executable.
std::string directoryOfExecutable() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length must come from its return value.
  std::string path(buffer, static_cast<size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// stat follows symbolic links: a link to a library counts as a file, a dangling link or a
// directory does not.
bool isFile(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// The pointers given out by entries() lead into the library, so none may be called once this
// object is gone.
FilterLibrary::~FilterLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

bool FilterLibrary::open(const std::string &path, std::string &error) {
  path_ = path;
  // Clears any older message, so that the one read below belongs to this dlopen.
  dlerror();
  // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL keeps
  // the library's symbols from resolving those of libraries loaded later.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char *why = dlerror();
    error = std::string("cannot load the filter library: ") + (why ? why : path.c_str());
    return false;
  }
  // When a check fails, handle_ stays set and the destructor closes it.
  return lookUpExports(error) && checkIdentity(error) && fillEntryTable(error);
}

std::string FilterLibrary::loadedFile() const {
  link_map *map = nullptr;
  if (handle_ != nullptr && dlinfo(handle_, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
      map->l_name != nullptr && *map->l_name != '\0') {
    return map->l_name;
  }
  return path_;
}

bool FilterLibrary::lookUpExports(std::string &error) {
  for (const char *name : kEntryPointNames) {
    if (dlsym(handle_, name) == nullptr) {
      error = path_ + " is not the Mass 11 filter: it has no entry point " + name;
      return false;
    }
  }
  getRtns_ = symbolAs<VwFnGetRtns>(handle_, "VwGetRtns");
  getInfo_ = symbolAs<VwFnGetInfo>(handle_, "VwGetInfo");
  return true;
}

bool FilterLibrary::fillEntryTable(std::string &error) {
  // Zeroed, so that a slot the library leaves unfilled is null and fails the comparison below.
  VwEntry table[VW_ENTRY_TABLE_SLOTS] = {};
  getRtns_(table, kInterfaceVersion);
  // The table must hand out the very functions that the library exports
  // under their names; anything else is not the filter this host knows.
  struct Slot {
    int index;
    const char *name;
  };
  constexpr Slot kUsedSlots[] = {
      {VW_ENTRY_STREAM_OPEN, "VwStreamOpen"}, {VW_ENTRY_STREAM_SECTION, "VwStreamSection"},
      {VW_ENTRY_STREAM_READ, "VwStreamRead"}, {VW_ENTRY_LOCAL_UP, "VwLocalUp"},
      {VW_ENTRY_LOCAL_DOWN, "VwLocalDown"},   {VW_ENTRY_ALLOC_PROC, "VwAllocProc"},
      {VW_ENTRY_FREE_PROC, "VwFreeProc"},     {VW_ENTRY_SET_USER, "VwSetUser"},
      {VW_ENTRY_SET_SO_RTN, "VwSetSoRtn"},
  };
  for (const Slot &slot : kUsedSlots) {
    if (table[slot.index] == nullptr ||
        table[slot.index] != symbolAs<VwEntry>(handle_, slot.name)) {
      error = path_ + " is not the Mass 11 filter: entry table slot " +
              std::to_string(slot.index) + " is not " + slot.name;
      return false;
    }
  }
  // Copied only after every used slot has matched, so a failed check never leaves entries_ partly
  // filled.
  entries_.streamOpen = slotAs<VwFnStreamOpen>(table[VW_ENTRY_STREAM_OPEN]);
  entries_.streamSection = slotAs<VwFnStreamSection>(table[VW_ENTRY_STREAM_SECTION]);
  entries_.streamRead = slotAs<VwFnStreamRead>(table[VW_ENTRY_STREAM_READ]);
  entries_.localUp = slotAs<VwFnLocalUp>(table[VW_ENTRY_LOCAL_UP]);
  entries_.localDown = slotAs<VwFnLocalDown>(table[VW_ENTRY_LOCAL_DOWN]);
  entries_.allocProc = slotAs<VwFnAllocProc>(table[VW_ENTRY_ALLOC_PROC]);
  entries_.freeProc = slotAs<VwFnFreeProc>(table[VW_ENTRY_FREE_PROC]);
  entries_.setUser = slotAs<VwFnSetUser>(table[VW_ENTRY_SET_USER]);
  entries_.setSoRtn = slotAs<VwFnSetSoRtn>(table[VW_ENTRY_SET_SO_RTN]);
  return true;
}

bool FilterLibrary::checkIdentity(std::string &error) {
  // Room for several identity records, in case a library reports more.
  uint16_t ids[16] = {};
  uint16_t saveAreaSize = 0;
  const bool answered = getInfo_(ids, VW_INFO_FILTER_IDS, nullptr) == 1 &&
                        getInfo_(&saveAreaSize, VW_INFO_SAVE_AREA_SIZE, nullptr) == 1;
  // If the library gives no answer and writes nothing, ids[0] is still 0 and the message reports
  // filter id 0.
  if (!answered || ids[0] != kExpectedFilterId) {
    error = path_ + " is not the Mass 11 filter (filter id " + std::to_string(ids[0]) +
            ", expected " + std::to_string(kExpectedFilterId) + ")";
    return false;
  }
  if (saveAreaSize != kExpectedSaveAreaSize) {
    error = path_ + " is not a compatible Mass 11 filter (save area of " +
            std::to_string(saveAreaSize) + " bytes, expected " +
            std::to_string(kExpectedSaveAreaSize) + ")";
    return false;
  }
  return true;
}

std::string defaultFilterPath() {
  for (const std::string &candidate : defaultFilterPlaces()) {
    // A name without a slash cannot be tested with stat, since only the loader knows its search
    // path, so it is returned unchecked for dlopen to resolve.
    if (candidate.find('/') == std::string::npos || isFile(candidate)) return candidate;
  }
  return kLoaderName;
}

std::vector<std::string> defaultFilterPlaces() {
  std::vector<std::string> places;
  const std::string dir = directoryOfExecutable();
  if (!dir.empty()) {
    for (const char *libdir : {"/../lib/", "/../" M11VIEW_INSTALL_LIBDIR "/"}) {
      const std::string candidate = dir + libdir + "libvs_m11.so";
      // With an install directory of "lib" both patterns give the same path, and the second is
      // dropped.
      if (std::find(places.begin(), places.end(), candidate) == places.end()) {
        places.push_back(candidate);
      }
    }
  }
  places.emplace_back(kLoaderName);
  return places;
}

std::string whereFilterWasSought() {
  std::string text;
  for (const std::string &place : defaultFilterPlaces()) {
    if (!text.empty()) text += ", ";
    text += place.find('/') == std::string::npos
                ? place + " in the loader's search path (LD_LIBRARY_PATH, /etc/ld.so.cache)"
                : place;
  }
  return text;
}

}  // namespace m11view
