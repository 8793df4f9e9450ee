// The text of a system error number, safe to ask for from several
// conversion threads at once (strerror may share one buffer).
#pragma once

#include <cstring>
#include <string>

namespace m11view {

inline std::string errorText(int error) {
  char buffer[256];
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  return strerror_r(error, buffer, sizeof buffer);  // GNU: returns the text
#else
  return strerror_r(error, buffer, sizeof buffer) == 0 ? buffer : "error " + std::to_string(error);
#endif
}

}  // namespace m11view
