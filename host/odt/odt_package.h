// The zip container of an OpenDocument package, built in memory: the
// entries in the order given, each stored or deflated, all with one time.
#pragma once

#include <string>
#include <vector>

#include "odt_time.h"

namespace m11view {

struct PackageEntry {
  std::string name;
  std::string bytes;
  bool compressed = true;
};

// The package's bytes in `zip`. An office suite recognises the package by
// its first entry, which must be "mimetype", stored; the caller puts it
// there. False, with `error` set, when libzip cannot make the package.
bool buildPackage(const std::vector<PackageEntry> &entries, const PackageTime &time,
                  std::string &zip, std::string &error);

}  // namespace m11view
