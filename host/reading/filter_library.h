// The filter library, opened with dlopen the way any viewer host opens it:
// every entry point looked up by name, the EntryTable filled by the
// library itself, and its identity checked before any document is read.
#pragma once

#include <string>
#include <vector>

#include "vs_m11.h"

namespace m11view {

// The stream entry points that m11view calls, taken from the library's
// EntryTable and typed by the typedefs of vs_m11.h.
struct FilterEntryPoints {
  VwFnStreamOpen streamOpen = nullptr;
  VwFnStreamSection streamSection = nullptr;
  VwFnStreamRead streamRead = nullptr;
  VwFnLocalUp localUp = nullptr;
  VwFnLocalDown localDown = nullptr;
  VwFnAllocProc allocProc = nullptr;
  VwFnFreeProc freeProc = nullptr;
  VwFnSetUser setUser = nullptr;
  VwFnSetSoRtn setSoRtn = nullptr;
};

class FilterLibrary {
 public:
  FilterLibrary() = default;
  ~FilterLibrary();
  FilterLibrary(const FilterLibrary &) = delete;
  FilterLibrary &operator=(const FilterLibrary &) = delete;

  // Opens the library at `path` (a bare name goes through the dynamic
  // loader's search path) and checks that it is the Mass 11 filter. On
  // failure returns false and sets `error` to a sentence for the user.
  bool open(const std::string &path, std::string &error);

  const FilterEntryPoints &entries() const { return entries_; }

  // The file the loader opened: the path given, or for a bare name the
  // file that the search path led to, so that a program that opens the
  // library once can have the same file opened again by that path.
  std::string loadedFile() const;

 private:
  bool lookUpExports(std::string &error);
  bool fillEntryTable(std::string &error);
  bool checkIdentity(std::string &error);

  void *handle_ = nullptr;
  std::string path_;
  VwFnGetRtns getRtns_ = nullptr;
  VwFnGetInfo getInfo_ = nullptr;
  FilterEntryPoints entries_;
};

// Where m11view looks for the library when neither --filter nor
// M11VIEW_FILTER names one: beside its own binary in ../lib (where the build
// and an installation put it), else the versioned name through the loader's
// search path.
std::string defaultFilterPath();

// Every place defaultFilterPath tries, in order, and the same as a sentence
// for the message when the library is in none of them.
inline constexpr const char *kLoaderName = "libvs_m11.so.1";
std::vector<std::string> defaultFilterPlaces();
std::string whereFilterWasSought();

}  // namespace m11view
