#include "input_digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace m11view {
namespace {

constexpr uint64_t kPiece = 256 * 1024;

struct ContextDeleter {
  void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

std::string hex(const unsigned char *bytes, unsigned size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (unsigned i = 0; i < size; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0xF]);
  }
  return text;
}

}  // namespace

// The bytes are read back through the file's own descriptor (the open
// file, or the stream's spool) rather than collected from the filter's
// reads: the filter reads in its own order, may read a byte twice and
// need not read the end at all. A document can be 4 GiB, so the digest is
// taken piece by piece rather than over one buffer.
std::optional<std::string> digestOfInput(HostBlockFile &file) {
  const std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::vector<unsigned char> piece(kPiece);
  for (uint64_t at = 0; at < file.size;) {
    const uint64_t wanted = std::min(kPiece, file.size - at);
    const uint64_t got = peek(file, at, piece.data(), wanted);
    if (got != wanted) return std::nullopt;
    if (EVP_DigestUpdate(context.get(), piece.data(), got) != 1) return std::nullopt;
    at += got;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1) return std::nullopt;
  return hex(digest, size);
}

}  // namespace m11view
