// Whether a file looks like a Mass 11 document. The format has no
// signature, so the verdict rests on what every document has: a 500-byte
// header, then records framed by their lengths (two bytes, low first, at
// even offsets), each at most 1024 bytes long. Other files (text, images,
// archives, random bytes) give lengths that no record can have almost at
// once. A document damaged here and there (a record of a wrong length, a
// cut-off end, a broken margin field in the header) is still a document:
// the verdict takes the records of the first 64 KB together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "m11_format.h"

namespace m11view {

// The bytes the verdict needs: the header and the first 64 KB of records.
inline constexpr uint64_t kFormatCheckBytes = m11_format::kHeaderSize + 64 * 1024;

struct FormatVerdict {
  bool looksLikeDocument = true;
  std::string reason;  // why not, for the message; empty when it does
};

// `data`: the first bytes of the file (up to kFormatCheckBytes of them);
// `fileSize`: the size of the whole file, or of what was read of it when
// that is not known.
FormatVerdict checkFormat(const uint8_t *data, size_t size, uint64_t fileSize);

}  // namespace m11view
