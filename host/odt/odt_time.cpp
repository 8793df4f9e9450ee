/*
 * Turns the given seconds, or the clock's when the pointer is null, into ISO text and MS-DOS
 * fields. Both come from one UTC breakdown, so the local time zone plays no part. Only the DOS
 * fields are clamped, so they can differ from the ISO text.
 */
#include "odt_time.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace m11view {
namespace {

// MS-DOS dates count years from 1980 in 7 bits: times outside 1980 to 2107
// are given as the nearest one inside.
void setDosTime(const std::tm &utc, PackageTime &time) {
  int year = utc.tm_year + 1900;
  int month = utc.tm_mon + 1, day = utc.tm_mday;
  int hour = utc.tm_hour, minute = utc.tm_min, second = utc.tm_sec;
  if (year < 1980) {
    year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  } else if (year > 2107) {
    year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
  }
  time.dosDate = static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
  // Seconds are kept in steps of two: 20:30:17 gives 20 << 11 | 30 << 5 | 8 = 41928, which reads
  // back as 20:30:16.
  time.dosTime = static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

}  // namespace

bool packageTime(const char *sourceDateEpoch, PackageTime &time, std::string &error) {
  if (sourceDateEpoch == nullptr) {
    time.seconds = std::time(nullptr);
  } else {
    const char *end = sourceDateEpoch + std::strlen(sourceDateEpoch);
    int64_t seconds = 0;
    const auto r = std::from_chars(sourceDateEpoch, end, seconds);
    // Up to the year 9999, the last that the four-digit ISO form holds.
    constexpr int64_t kLastSecond = 253402300799;
    // from_chars stops at the first character that is no digit, so "12x" parses as 12 and only the
    // check of r.ptr against the end refuses it.
    if (r.ec != std::errc() || r.ptr != end || end == sourceDateEpoch || seconds < 0 ||
        seconds > kLastSecond) {
      error = std::string("SOURCE_DATE_EPOCH is not a number of seconds since 1970: '") +
              sourceDateEpoch + "'";
      return false;
    }
    time.seconds = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
  // The _r form fills a local struct, so conversions running at the same time share no buffer.
  if (gmtime_r(&time.seconds, &utc) == nullptr) {
    error = "the clock gives no date";
    return false;
  }
  char iso[32];
  std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%SZ", &utc);
  time.iso8601 = iso;
  setDosTime(utc, time);
  return true;
}

}  // namespace m11view
