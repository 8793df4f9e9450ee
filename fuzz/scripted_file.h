// A BlockFile over bytes in memory that the fuzz input steers: it can fail
// its next reads, seeks, tells or opens, hand out short reads, overstate
// what it read, be moved or grow between operations, and open related files
// (new ScriptedFiles over the tail of its own bytes).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vs_m11.h"

namespace m11fuzz {

struct ScriptedFile {
  BlockFile base;  // first: the filter's BlockFile * is this record
  std::vector<uint8_t> data;
  uint32_t position = 0;
  uint32_t chunk = UINT32_MAX;  // most bytes one read hands out
  bool overstates = false;      // reports more than it read: a broken host

  // How many of the next calls of each operation fail.
  unsigned failReads = 0, failSeeks = 0, failTells = 0, failOpens = 0;
  // How many calls did fail, by operation.
  unsigned readFailures = 0, seekFailures = 0, tellFailures = 0, overstatements = 0;
  unsigned closes = 0;

  // Files handed out by open; they stay alive until this one goes.
  std::vector<std::unique_ptr<ScriptedFile>> opened;
  std::vector<std::string> openedNames;  // "1 name" or "9 name", in order

  explicit ScriptedFile(std::vector<uint8_t> bytes) : data(std::move(bytes)) {
    std::memset(&base, 0, sizeof base);
    base.ops.close = &closeOp;
    base.ops.read = &readOp;
    base.ops.seek = &seekOp;
    base.ops.tell = &tellOp;
    base.ops.open = &openOp;
  }
  ScriptedFile(const ScriptedFile &) = delete;
  ScriptedFile &operator=(const ScriptedFile &) = delete;

  BlockFile *bf() { return &base; }
  static ScriptedFile *of(BlockFile *bf) { return reinterpret_cast<ScriptedFile *>(bf); }
  uint32_t size() const { return static_cast<uint32_t>(data.size()); }

  static bool consume(unsigned &failures) {
    if (failures == 0) return false;
    --failures;
    return true;
  }

  static int32_t closeOp(BlockFile *bf) {
    of(bf)->closes++;
    return 0;
  }
  static int32_t readOp(BlockFile *bf, void *dest, uint32_t want, uint32_t *count) {
    ScriptedFile *f = of(bf);
    if (consume(f->failReads)) {
      f->readFailures++;
      return 1;
    }
    uint32_t n = f->position < f->size() ? f->size() - f->position : 0;
    if (n > want) n = want;
    if (n > f->chunk) n = f->chunk;
    if (n > 0) std::memcpy(dest, f->data.data() + f->position, n);
    f->position += n;
    *count = n;
    if (f->overstates && n > 0) {
      *count = want + 1000;
      f->overstatements++;
    }
    return 0;
  }
  static int32_t seekOp(BlockFile *bf, int32_t origin, int32_t offset) {
    ScriptedFile *f = of(bf);
    if (consume(f->failSeeks)) {
      f->seekFailures++;
      return 1;
    }
    const uint32_t from = origin == VW_SEEK_END ? f->size() : origin == VW_SEEK_CUR ? f->position : 0;
    f->position = from + static_cast<uint32_t>(offset);
    return 0;
  }
  static int32_t tellOp(BlockFile *bf, uint32_t *pos) {
    ScriptedFile *f = of(bf);
    if (consume(f->failTells)) {
      f->tellFailures++;
      return 1;
    }
    *pos = f->position;
    return 0;
  }
  // Code 1 takes the name, code 9 a RelatedFileSpec whose baseFile is the
  // file being asked. A name opens the bytes from offset (its length) on.
  static int32_t openOp(BlockFile **out, int32_t code, const void *nameOrSpec, int32_t one) {
    if (one != 1 || (code != VW_OPEN_BY_NAME && code != VW_OPEN_RELATED)) return 1;
    ScriptedFile *f = nullptr;
    std::string name;
    if (code == VW_OPEN_RELATED) {
      const auto *request = static_cast<const RelatedFileSpec *>(nameOrSpec);
      f = of(request->baseFile);
      name.assign(request->name, strnlen(request->name, sizeof request->name));
      if (name.size() >= sizeof request->name) return 1;  // not NUL-terminated
    } else {
      f = current;
      name = static_cast<const char *>(nameOrSpec);
    }
    if (f == nullptr) return 1;
    f->openedNames.push_back(std::to_string(code) + " " + name);
    if (consume(f->failOpens)) return 1;
    const std::size_t from = name.size() < f->data.size() ? name.size() : f->data.size();
    f->opened.push_back(std::make_unique<ScriptedFile>(
        std::vector<uint8_t>(f->data.begin() + static_cast<long>(from), f->data.end())));
    *out = f->opened.back()->bf();
    return 0;
  }

  // Open by name has no file argument; the fuzz target says whose open is
  // being called before it calls VwBlockOpen.
  static inline ScriptedFile *current = nullptr;
};

}  // namespace m11fuzz
