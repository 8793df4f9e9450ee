// m11count decode|floor KIND MB: decodes (or floor-reads) one generated
// document once, for counting instructions, which unlike times repeat
// exactly on a busy machine:
//   valgrind --tool=callgrind --toggle-collect=m11countRun m11count decode prose 4
// Only m11countRun is counted, not the generation of the document.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_host.h"
#include "document_kinds.h"

extern "C" __attribute__((noinline)) uint64_t m11countRun(bool floor,
                                                         const std::vector<uint8_t> &doc) {
  m11bench::Counts counts;
  if (floor) {
    m11bench::readFloor(doc, counts);
  } else {
    m11bench::decodeAll(doc, counts);
  }
  return counts.total();
}

int main(int argc, char **argv) {
  const auto kind = argc == 4 ? m11gen::kindFromName(argv[2]) : std::nullopt;
  const bool floor = argc == 4 && std::strcmp(argv[1], "floor") == 0;
  if (!kind || (!floor && std::strcmp(argv[1], "decode") != 0)) {
    std::fputs("usage: m11count decode|floor prose|escapes|commands|office MB\n", stderr);
    return 2;
  }
  const auto doc = m11gen::generateInMemory(*kind, std::strtoull(argv[3], nullptr, 10) << 20, 11);
  const uint64_t calls = m11countRun(floor, doc);
  std::printf("%zu bytes, %llu calls\n", doc.size(), static_cast<unsigned long long>(calls));
  return 0;
}
