// A BlockFile over bytes in memory that allocates nothing and logs
// nothing, for the hardening tests and the benchmarks.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "vs_m11.h"

namespace m11test {

// A BlockFile over bytes in memory. It can hand out short reads (at most
// `chunk` bytes per read, as a pipe or a slow host might) and can be moved
// behind the reader's back.
struct PlainFile {
  BlockFile base;  // first, so that the filter's BlockFile * is this record
  const uint8_t *data = nullptr;
  uint32_t size = 0;
  uint32_t position = 0;
  uint32_t chunk = UINT32_MAX;

  PlainFile(const uint8_t *bytes, std::size_t length)
      : data(bytes), size(static_cast<uint32_t>(length)) {
    std::memset(&base, 0, sizeof base);
    base.ops.close = [](BlockFile *) -> int32_t { return 0; };
    base.ops.read = &readOp;
    base.ops.seek = &seekOp;
    base.ops.tell = [](BlockFile *bf, uint32_t *pos) -> int32_t {
      *pos = of(bf)->position;
      return 0;
    };
    base.ops.open = [](BlockFile **, int32_t, const void *, int32_t) -> int32_t { return 1; };
  }
  explicit PlainFile(const std::vector<uint8_t> &bytes) : PlainFile(bytes.data(), bytes.size()) {}
  PlainFile(const PlainFile &) = delete;
  PlainFile &operator=(const PlainFile &) = delete;

  BlockFile *bf() { return &base; }
  static PlainFile *of(BlockFile *bf) { return reinterpret_cast<PlainFile *>(bf); }

  static int32_t readOp(BlockFile *bf, void *dest, uint32_t want, uint32_t *count) {
    PlainFile *f = of(bf);
    uint32_t n = f->position < f->size ? f->size - f->position : 0;
    if (n > want) n = want;
    if (n > f->chunk) n = f->chunk;
    if (n > 0) std::memcpy(dest, f->data + f->position, n);
    f->position += n;
    *count = n;
    return 0;
  }
  static int32_t seekOp(BlockFile *bf, int32_t origin, int32_t offset) {
    PlainFile *f = of(bf);
    const uint32_t from = origin == VW_SEEK_END ? f->size : origin == VW_SEEK_CUR ? f->position : 0;
    f->position = from + static_cast<uint32_t>(offset);
    return 0;
  }
};

}  // namespace m11test
