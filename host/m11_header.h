// The one fact about the document layout that the host needs: the records
// begin after a header of 500 bytes. Shorter files are still shown (the
// filter accepts every file), with a warning.
#pragma once

#include <cstdint>

namespace m11view {

inline constexpr uint64_t kHeaderSize = 500;

}  // namespace m11view
