// The moment an ODT package says it was made: its metadata dates and the
// times of its zip entries. SOURCE_DATE_EPOCH (seconds since 1970, UTC)
// fixes it, so that the same document gives the same bytes every time;
// without it, the package is dated now.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace m11view {

struct PackageTime {
  std::time_t seconds = 0;  // since 1970-01-01 UTC
  uint16_t dosTime = 0;     // the zip entries' MS-DOS time and date (UTC)
  uint16_t dosDate = 0;
  std::string iso8601;      // "2026-12-24T20:30:17Z"
};

// From `sourceDateEpoch` (the variable's value, or null when unset) or the
// clock. False, with `error` set, for a value that is no whole number of
// seconds from 0 on.
bool packageTime(const char *sourceDateEpoch, PackageTime &time, std::string &error);

}  // namespace m11view
