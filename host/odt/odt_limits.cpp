#include "odt_limits.h"

#include <unistd.h>

namespace m11view {
namespace {

constexpr uint64_t kMegabyte = 1024 * 1024;

// Rounded up: a document just over the limit does not read as being at it.
uint64_t megabytes(uint64_t bytes) { return bytes / kMegabyte + (bytes % kMegabyte != 0 ? 1 : 0); }

}  // namespace

std::string odtSizeRefusal(uint64_t size, bool sizeIsFinal, uint64_t limit) {
  if (size <= limit) return {};
  const std::string megabytesOf = sizeIsFinal ? std::to_string(megabytes(size))
                                              : "more than " + std::to_string(megabytes(limit));
  return "too large for ODT (" + megabytesOf + " MB, the limit is " +
         std::to_string(megabytes(limit)) + " MB; --max-odt-size=MB raises it)";
}

uint64_t odtMemoryShare(bool holdsDocument, uint64_t limit, bool regularFile, int64_t size) {
  if (!holdsDocument) return 0;
  if (!regularFile || size < 0) return limit;
  const auto bytes = static_cast<uint64_t>(size);
  return bytes <= limit ? bytes : 0;
}

std::string odtStandardOutputRefusal(bool isPackage, int fd) {
  if (!isPackage) return {};
  if (isatty(fd) != 0) {
    return "an ODT package is not written to a terminal: redirect standard output to a file, "
           "or use -o DIR";
  }
  // Several packages on standard output are refused for every format that
  // holds one document per file, once the inputs are known (batch.cpp).
  return {};
}

}  // namespace m11view
