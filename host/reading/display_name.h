// How a file name is shown to people. Names on disk are bytes, and those
// of old archives are often in a legacy 8-bit code page rather than UTF-8;
// the name itself is kept as it is for the files m11view makes, but
// wherever it is shown (messages, titles, progress, the report, JSON) each
// ill-formed sequence becomes U+FFFD, so that no terminal, browser or JSON
// reader receives bytes it cannot take.
#pragma once

#include <string>
#include <string_view>

namespace m11view {

// `name` as valid UTF-8: every ill-formed sequence replaced by U+FFFD.
std::string displayName(std::string_view name);

// A line of m11view's messages, "m11view: SUBJECT: REASON\n", the subject
// shown as displayName() shows it. The conversion library gives its callers
// the same lines.
std::string diagnostic(const std::string &subject, const std::string &reason);

}  // namespace m11view
