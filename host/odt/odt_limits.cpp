#include "odt_limits.h"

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

}  // namespace m11view
