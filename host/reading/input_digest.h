// The SHA-256 digest of an input as m11view read it, for the batch report:
// it says which bytes a conversion was made of, whatever the file holds
// later.
#pragma once

#include <optional>
#include <string>

#include "block_file.h"

namespace m11view {

// The digest, in lower-case hexadecimal, of the `file.size` bytes there
// are: the whole file (up to the 4 GiB that are read), or of a stream what
// arrived of it, taken from its spool. Nothing when the bytes cannot all be
// read back (a stream without a spool keeps only its latest piece).
std::optional<std::string> digestOfInput(HostBlockFile &file);

}  // namespace m11view
