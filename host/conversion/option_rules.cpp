/*
 * Checks the values a conversion's settings may take and builds the sentences that refuse them.
 * Dates take one of two paths: the word "today" is worked out from the clock or the environment,
 * and anything else must already be a calendar date. The output date is written only on success,
 * so a refused value leaves the caller's string as it was.
 */
#include "option_rules.h"

#include <charconv>
#include <cstdlib>
#include <ctime>

namespace m11view {
namespace {

// YYYY-MM-DD of a real day.
bool isCalendarDate(std::string_view v) {
  // The length is tested first, so the fixed positions read below all exist.
  if (v.size() != 10 || v[4] != '-' || v[7] != '-') return false;
  int year = 0, month = 0, day = 0;
  const auto number = [&](size_t at, size_t length, int &out) {
    const auto r = std::from_chars(v.data() + at, v.data() + at + length, out);
    // from_chars stops quietly at the first character that is no digit: "1x" yields 1 but leaves
    // the pointer short of the end, and is refused for that.
    return r.ec == std::errc() && r.ptr == v.data() + at + length;
  };
  if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return false;
  if (month < 1 || month > 12 || day < 1) return false;
  // February is listed with 29 days, and the return below takes the 29th away outside leap years:
  // 1900-02-29 fails, 2000-02-29 passes.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] && !(month == 2 && day == 29 && !leap);
}

// Today in UTC, or the day of SOURCE_DATE_EPOCH when it is set, so that
// builds of documentation can be reproduced.
bool today(std::string &date, std::string &error) {
  std::time_t now = std::time(nullptr);
  // An empty variable counts as unset, so the clock is used.
  if (const char *epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    long long seconds = 0;
    const std::string_view e(epoch);
    const auto r = std::from_chars(e.data(), e.data() + e.size(), seconds);
    if (r.ec != std::errc() || r.ptr != e.data() + e.size() || seconds < 0) {
      error = "SOURCE_DATE_EPOCH is not a number of seconds";
      return false;
    }
    now = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
  char text[32];
  // gmtime_r gives null when the year does not fit its field, and strftime gives 0 when the text
  // does not fit the buffer.
  if (gmtime_r(&now, &utc) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d", &utc) == 0) {
    error = "the date of today is out of range";
    return false;
  }
  date = text;
  return true;
}

}  // namespace

bool isPageLength(int lines) { return lines >= 0 && lines <= kMaxPageLength; }

std::string pageLengthRefusal() {
  return "--page-length takes a number of lines from 0 (one continuous page) to " +
         std::to_string(kMaxPageLength);
}

bool resolveDate(std::string_view value, std::string &date, std::string &error) {
  if (value == "today") return today(date, error);
  if (!isCalendarDate(value)) {
    error = "--date takes YYYY-MM-DD or today";
    return false;
  }
  date = std::string(value);
  return true;
}

// An empty string passes, so giving no answers is valid.
bool isAnswers(std::string_view answers) {
  for (char c : answers) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string answersRefusal() { return "--answers takes digits only, one per SignalBreak"; }

}  // namespace m11view
