// What keeps an ODT conversion from starting: a document too large to
// hold in memory while its package is made, and an output that cannot
// take a package.
#pragma once

#include <cstdint>
#include <string>

namespace m11view {

// The reason a document of `size` bytes is not converted to ODT under
// `limit`, or empty when it may be. `sizeIsFinal`: false for a stream read
// only part of the way, which has at least `size` bytes.
std::string odtSizeRefusal(uint64_t size, bool sizeIsFinal, uint64_t limit);

// The share of a batch's memory budget (of `limit`, the largest document
// converted) that the conversion of an input of `size` bytes holds while it
// runs, for an output that holds the whole document in memory
// (`holdsDocument`), many times its size. A document over the limit is
// refused unread and needs none; the size of a pipe is unknown, and it
// takes the whole budget. 0 for the other outputs.
uint64_t odtMemoryShare(bool holdsDocument, uint64_t limit, bool regularFile, int64_t size);

// The reason ODT packages (`isPackage`) are not written to standard
// output `fd`, or empty when they may be: a package is binary, which a
// terminal would show as noise. (Two packages in a row, which are no
// package, are refused with the other one-document formats.)
std::string odtStandardOutputRefusal(bool isPackage, int fd);

}  // namespace m11view
