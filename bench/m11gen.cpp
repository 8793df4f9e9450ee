// m11gen KIND SIZE SEED OUT: writes a generated Mass 11 document.
//
//   KIND  prose, escapes, commands or office
//   SIZE  bytes, with an optional K, M or G (powers of 1024); the document
//         ends with the first record that reaches it
//   SEED  any unsigned number; the same three give the same bytes
//   OUT   the file to write, or - for standard output
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "document_kinds.h"

namespace {

std::optional<uint64_t> parseSize(const std::string &text) {
  char *end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str()) return std::nullopt;
  const std::string unit(end);
  if (unit.empty()) return value;
  if (unit == "K") return value << 10;
  if (unit == "M") return value << 20;
  if (unit == "G") return value << 30;
  return std::nullopt;
}

std::optional<uint64_t> parseSeed(const std::string &text) {
  char *end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0') return std::nullopt;
  return value;
}

int usage() {
  std::fputs("usage: m11gen prose|escapes|commands|office SIZE[K|M|G] SEED OUT|-\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 5) return usage();
  const auto kind = m11gen::kindFromName(argv[1]);
  const auto size = parseSize(argv[2]);
  const auto seed = parseSeed(argv[3]);
  if (!kind || !size || !seed) return usage();

  const bool toStdout = std::strcmp(argv[4], "-") == 0;
  std::FILE *out = toStdout ? stdout : std::fopen(argv[4], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "m11gen: cannot write %s: %s\n", argv[4], std::strerror(errno));
    return 1;
  }
  bool ok = true;
  auto write = [&](const uint8_t *data, std::size_t n) {
    ok = ok && std::fwrite(data, 1, n, out) == n;
  };
  m11gen::generate(*kind, *size, *seed, write);
  if (!toStdout && std::fclose(out) != 0) ok = false;
  if (toStdout && std::fflush(out) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "m11gen: writing %s failed\n", argv[4]);
    return 1;
  }
  return 0;
}
