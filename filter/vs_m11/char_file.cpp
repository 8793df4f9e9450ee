// CharFile: creation, refill, seek and tell, and the host's wrap/unwrap
// entry points.
#include "char_file.h"

#include <cstdlib>

#include "output_routines.h"

namespace {

// The buffer is consumed: a later getByte must refill. Keeping count at 0
// rather than lowering it further means it can never wrap, however many
// reads are attempted past the end of the data.
void markEmpty(CharFile *f) { f->count = 0; }

}  // namespace

extern "C" {

CharFile *VwBlockToChar(BlockFile *bf) {
  auto *f = static_cast<CharFile *>(std::malloc(sizeof(CharFile)));
  if (f == nullptr) return nullptr;
  f->count = 0;
  f->bufferLength = 0;
  f->bufferOffset = 0;
  f->next = f->buffer;
  f->blockFile = bf;
  return f;
}

BlockFile *VwCharToBlock(CharFile *f) {
  BlockFile *bf = f->blockFile;
  std::free(f);
  return bf;
}

// Called by getByte once the buffer is exhausted.
int32_t vxfilbuf(CharFile *f) {
  BlockFile *bf = f->blockFile;
  f->bufferOffset += f->bufferLength;

  // The host (or an origin-2 seek) may have moved the file since our last
  // read; read from where the buffer says we are, not from where it stands.
  uint32_t pos = 0;
  if (bf->ops.tell(bf, &pos) != 0 || pos != f->bufferOffset) {
    bf->ops.seek(bf, VW_SEEK_SET, static_cast<int32_t>(f->bufferOffset));
  }

  uint32_t got = 0;
  if (bf->ops.read(bf, f->buffer, kCharFileBufferSize, &got) != 0) got = 0;
  // A host that reports more than it was asked for must not make us read
  // past the buffer.
  if (got > kCharFileBufferSize) got = kCharFileBufferSize;
  f->bufferLength = got;

  if (got == 0) {
    markEmpty(f);
    return -1;
  }
  f->count = static_cast<int16_t>(got - 1);
  f->next = f->buffer + 1;
  return f->buffer[0];
}

uint32_t VwCharTell(CharFile *f) {
  return f->bufferOffset + f->bufferLength - static_cast<uint32_t>(static_cast<int32_t>(f->count));
}

int32_t VwCharSeek(CharFile *f, int32_t offset, int32_t origin) {
  BlockFile *bf = f->blockFile;
  uint32_t target;
  switch (static_cast<int16_t>(origin)) {
    case VW_SEEK_CUR:
      target = VwCharTell(f) + static_cast<uint32_t>(offset);
      break;
    case VW_SEEK_END:
      if (bf->ops.seek(bf, VW_SEEK_END, offset) != 0) return -1;
      if (bf->ops.tell(bf, &target) != 0) return -1;
      break;
    default:
      target = static_cast<uint32_t>(offset);
      break;
  }

  // Inside the buffer: no BlockFile call at all.
  if (target >= f->bufferOffset && target - f->bufferOffset < f->bufferLength) {
    const uint32_t into = target - f->bufferOffset;
    f->count = static_cast<int16_t>(f->bufferLength - into);
    f->next = f->buffer + into;
    return 0;
  }

  f->bufferLength = 0;
  markEmpty(f);
  f->bufferOffset = target;
  return bf->ops.seek(bf, VW_SEEK_SET, static_cast<int32_t>(target)) != 0 ? -1 : 0;
}

void VwLocalUp(BlockFile *bf, CharFile **out, FilterProc *p) {
  *out = VwBlockToChar(bf);
  vs_m11::resetRoutineTable(*p);
}

void VwLocalDown(CharFile *f, BlockFile **out, void *) { *out = VwCharToBlock(f); }

}  // extern "C"
