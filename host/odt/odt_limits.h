// What keeps an ODT conversion from starting: a document too large to
// hold in memory while its package is made.
#pragma once

#include <cstdint>
#include <string>

namespace m11view {

// The reason a document of `size` bytes is not converted to ODT under
// `limit`, or empty when it may be. `sizeIsFinal`: false for a stream read
// only part of the way, which has at least `size` bytes.
std::string odtSizeRefusal(uint64_t size, bool sizeIsFinal, uint64_t limit);

}  // namespace m11view
