// The rules of a conversion's settings, with the sentences that refuse a
// value: m11view's command line and the conversion library's check of its
// callers' options apply the same ones, so that a value is taken or refused
// alike by both, in the same words.
#pragma once

#include <string>
#include <string_view>

namespace m11view {

// Lines per page: 0 (one continuous page) up to this.
inline constexpr int kMaxPageLength = 10000;

bool isPageLength(int lines);
std::string pageLengthRefusal();

// A date field's text: "today" (in UTC, or the day of SOURCE_DATE_EPOCH
// when it is set) or YYYY-MM-DD of a real day, into `date` as YYYY-MM-DD.
// False with `error` set to the refusal.
bool resolveDate(std::string_view value, std::string &date, std::string &error);

// The trace's answers to the filter's breaks: digits only.
bool isAnswers(std::string_view answers);
std::string answersRefusal();

}  // namespace m11view
