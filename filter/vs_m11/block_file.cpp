// Thin wrappers over the host's BlockFile operations, the related-file open
// and the zero-filled allocation.
#include <cstdlib>
#include <cstring>

#include "char_file.h"
#include "filter_proc.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The text after the last separator; the whole name when it has none.
const char *baseName(const char *name) {
  const char *end = name + std::strlen(name);
  const char *p = end;
  while (p > name && !isSeparator(p[-1])) --p;
  return p;
}

}  // namespace

extern "C" {

int32_t VwBlockRead(BlockFile *bf, void *dest, uint16_t size, uint16_t *count) {
  uint32_t got = 0;
  const int32_t status = bf->ops.read(bf, dest, size, &got);
  *count = static_cast<uint16_t>(got);
  return status != 0 ? -1 : 0;
}

int32_t VwBlockSeek(BlockFile *bf, int32_t offset, uint16_t origin) {
  return bf->ops.seek(bf, origin, offset) != 0 ? -1 : 0;
}

int32_t VwBlockTell(BlockFile *bf) {
  uint32_t pos = 0;
  if (bf->ops.tell(bf, &pos) != 0) return -1;
  return static_cast<int32_t>(pos);
}

int32_t VwBlockClose(BlockFile *bf) {
  bf->ops.close(bf);
  return 0;
}

BlockFile *VwBlockOpen(BlockFile *bf, const char *name, int32_t) {
  if (name[0] == '\0') return VW_BLOCK_OPEN_FAILED;

  BlockFile *opened = nullptr;
  if (bf->ops.open(&opened, VW_OPEN_BY_NAME, name, 1) == 0) return opened;

  // Second try: the base name, for the host to look up beside bf. A base
  // name that does not fit is not tried at all rather than cut short into
  // the name of some other file.
  const char *base = baseName(name);
  RelatedFileSpec request;
  if (std::strlen(base) >= sizeof request.name) return VW_BLOCK_OPEN_FAILED;
  request.baseFile = bf;
  std::strcpy(request.name, base);
  opened = nullptr;
  if (bf->ops.open(&opened, VW_OPEN_RELATED, &request, 1) == 0) return opened;
  return VW_BLOCK_OPEN_FAILED;
}

CharFile *VwCharBlockOpen(CharFile *f, const char *name, int16_t unused) {
  BlockFile *bf = VwBlockOpen(f->blockFile, name, unused);
  if (bf == VW_BLOCK_OPEN_FAILED) return VW_CHAR_BLOCK_OPEN_FAILED;
  CharFile *related = VwBlockToChar(bf);
  if (related == nullptr) {
    // Nobody else holds the new file: close it rather than leak it.
    VwBlockClose(bf);
    return VW_CHAR_BLOCK_OPEN_FAILED;
  }
  return related;
}

int32_t VwCharBlockClose(CharFile *f) {
  VwBlockClose(VwCharToBlock(f));
  return 0;
}

void *SUAlloc(uint32_t size, int32_t) {
  void *block = std::malloc(size);
  if (block == nullptr) return nullptr;
  std::memset(block, 0, size);
  return block;
}

}  // extern "C"
