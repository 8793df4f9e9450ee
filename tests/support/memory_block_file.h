// A BlockFile over bytes in memory, for tests: it logs every operation and
// can be told to fail read, seek, tell or open, or to move its position
// behind the reader's back.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "vs_m11.h"

namespace m11test {

struct MemoryBlockFile {
  BlockFile base;  // must stay first: the filter sees &base
  std::vector<uint8_t> data;
  uint32_t position = 0;
  std::vector<std::string> log;  // "read 2048 -> 2048", "seek 0 500", "tell -> 12", ...

  bool failRead = false;
  bool failSeek = false;
  bool failTell = false;
  bool failOpenByName = false;
  bool failOpenRelated = false;
  int failReadAfter = -1;  // fail the read with this index (0-based), when >= 0
  int reads = 0;
  bool reportTooMany = false;  // a misbehaving host that overstates its count

  // Related files that `open` can find, by the name it is given.
  std::map<std::string, MemoryBlockFile *> *related = nullptr;
  std::vector<std::string> openLog;  // "1 dir/x", "9 x"
  int closes = 0;

  explicit MemoryBlockFile(std::vector<uint8_t> bytes = {}) : data(std::move(bytes)) {
    base.ops.close = &closeOp;
    base.ops.read = &readOp;
    base.ops.reserved2 = nullptr;
    base.ops.seek = &seekOp;
    base.ops.tell = &tellOp;
    base.ops.reserved5 = nullptr;
    base.ops.open = &openOp;
  }
  MemoryBlockFile(const MemoryBlockFile &) = delete;
  MemoryBlockFile &operator=(const MemoryBlockFile &) = delete;

  BlockFile *bf() { return &base; }
  static MemoryBlockFile *of(BlockFile *bf) { return reinterpret_cast<MemoryBlockFile *>(bf); }

  static int32_t closeOp(BlockFile *bf) {
    auto *m = of(bf);
    m->closes++;
    m->log.push_back("close");
    return 0;
  }

  static int32_t readOp(BlockFile *bf, void *dest, uint32_t size, uint32_t *count) {
    auto *m = of(bf);
    const int index = m->reads++;
    if (m->failRead || index == m->failReadAfter) {
      m->log.push_back("read " + std::to_string(size) + " -> fail");
      return 1;
    }
    uint32_t n = 0;
    if (m->position < m->data.size()) {
      n = static_cast<uint32_t>(m->data.size()) - m->position;
      if (n > size) n = size;
      std::memcpy(dest, m->data.data() + m->position, n);
    }
    m->position += n;
    *count = m->reportTooMany && n > 0 ? size + 100 : n;
    m->log.push_back("read " + std::to_string(size) + " -> " + std::to_string(n));
    return 0;
  }

  static int32_t seekOp(BlockFile *bf, int32_t origin, int32_t offset) {
    auto *m = of(bf);
    m->log.push_back("seek " + std::to_string(origin) + " " + std::to_string(offset));
    if (m->failSeek) return 1;
    if (origin == 2) {
      m->position = static_cast<uint32_t>(static_cast<int64_t>(m->data.size()) + offset);
    } else if (origin == 1) {
      m->position += static_cast<uint32_t>(offset);
    } else {
      m->position = static_cast<uint32_t>(offset);
    }
    return 0;
  }

  static int32_t tellOp(BlockFile *bf, uint32_t *pos) {
    auto *m = of(bf);
    if (m->failTell) {
      m->log.push_back("tell -> fail");
      return 1;
    }
    *pos = m->position;
    m->log.push_back("tell -> " + std::to_string(m->position));
    return 0;
  }

  // open is called through the table of an open file; `out` receives the
  // new file. The test finds the opener through the RelatedFileSpec (code 9)
  // or through the last file whose open was called (code 1).
  static inline MemoryBlockFile *opener = nullptr;
  static int32_t openOp(BlockFile **out, int32_t code, const void *nameOrSpec, int32_t one) {
    MemoryBlockFile *m = opener;
    std::string name;
    if (code == 9) {
      const auto *request = static_cast<const RelatedFileSpec *>(nameOrSpec);
      m = of(request->baseFile);
      name = request->name;
    } else {
      name = static_cast<const char *>(nameOrSpec);
    }
    if (m == nullptr) return 1;
    m->openLog.push_back(std::to_string(code) + " " + name + (one == 1 ? "" : " (one!=1)"));
    if ((code == 1 && m->failOpenByName) || (code == 9 && m->failOpenRelated)) return 1;
    if (m->related == nullptr) return 1;
    auto it = m->related->find(name);
    if (it == m->related->end()) return 1;
    *out = it->second->bf();
    return 0;
  }
};

}  // namespace m11test
