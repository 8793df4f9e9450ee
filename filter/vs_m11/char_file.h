// The buffered byte reader over the host's BlockFile.
#pragma once

#include <cstdint>
#include <cstring>

#include "vs_m11.h"

inline constexpr uint32_t kCharFileBufferSize = 2048;

struct CharFile {
  // Unread bytes left in buffer from `next` on. getByte lowers it before it
  // looks and refills when it goes negative; between calls it is never
  // below 0 (an exhausted buffer keeps it at 0, so it cannot wrap).
  int16_t count;
  uint32_t bufferLength;  // valid bytes in buffer, 0 to 2048
  uint32_t bufferOffset;  // file offset of buffer[0]
  uint8_t buffer[kCharFileBufferSize];
  const uint8_t *next;  // next unread byte
  BlockFile *blockFile;  // the host's; never closed or freed here
};

namespace vs_m11 {

// The get-byte step: the next byte of the file, 0 to 255, or -1 when none
// can be had. The common case is a decrement, a test and a load; refilling
// (and everything about the end of the data) is vxfilbuf's business.
inline int32_t getByte(CharFile *f) {
  if (--f->count >= 0) return *f->next++;
  return vxfilbuf(f);
}

// Consumes n bytes exactly as n get-byte steps would and, unless dest is
// null, stores them there, the -1 past the end of the data as 255. What
// the buffer holds is taken in one go: a byte-at-a-time loop would keep
// count and next in memory, since every byte stored might alias them.
inline void takeBytes(CharFile *f, uint8_t *dest, uint32_t n) {
  while (n > 0) {
    if (f->count > 0) {
      const uint32_t have = static_cast<uint32_t>(f->count);
      const uint32_t chunk = n < have ? n : have;
      if (dest != nullptr) {
        std::memcpy(dest, f->next, chunk);
        dest += chunk;
      }
      f->next += chunk;
      f->count = static_cast<int16_t>(have - chunk);
      n -= chunk;
    } else {
      const auto b = static_cast<uint8_t>(getByte(f));  // refill, or the end of the data
      if (dest != nullptr) *dest++ = b;
      --n;
    }
  }
}

}  // namespace vs_m11
