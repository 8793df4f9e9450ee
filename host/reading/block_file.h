// The BlockFile that m11view hands to the filter: an ordinary file read in
// place with pread, 128 KB at a time, or input that cannot be read in place (standard input,
// pipes, devices), which is decoded as it arrives: it is read in pieces of
// 64 KB, the latest of which serves the filter's reads from memory, and
// kept in an unlinked temporary file, from which any read further back is
// served, so that memory stays bounded whatever the input's size. The filter addresses 4 GiB: of a larger input
// only the first 4 GiB are read. Where the temporary folder takes no file
// (it is missing, or full), up to kMaxHeldInMemory of the input is kept
// in memory instead; past that the input ends, with a message that names
// the folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vs_m11.h"

namespace m11view {

inline constexpr uint64_t kMaxInputBytes = uint64_t{1} << 32;
inline constexpr uint64_t kMaxHeldInMemory = uint64_t{64} << 20;

// BlockFile must stay the first member so that the filter's BlockFile
// pointer is also a pointer to this record.
struct HostBlockFile {
  BlockFile base;
  int fd = -1;          // the regular file, or the spool of a stream
  int stream = -1;      // a stream still being read; -1 once it has ended
  bool ownsStream = false;
  uint64_t size = 0;    // bytes there are to read: all of them once `ended`
  bool ended = true;    // the size is final
  bool truncated = false;  // the input goes on past the 4 GiB that are read
  uint64_t fileSize = 0;   // a regular file's own size, past those 4 GiB too; 0 for a stream
  uint64_t position = 0;
  int readErrno = 0;    // first read error, for the message
  bool shrank = false;  // fewer bytes were there than its size said: the file changed while read
  std::string spoolError;  // why a stream could not be kept, when it could not
  bool spoolInMemory = false;  // the temporary folder took no spool: it is in memory
  std::string spoolProblem;    // then what the folder said, named
  // A stream's latest piece: bytes [windowStart, size) of the input.
  std::unique_ptr<uint8_t[]> window;
  uint64_t windowStart = 0;
  // What the filter reads from the file (or the spool) comes through a
  // read-ahead buffer: bytes [cacheStart, cacheStart + cacheSize) of the
  // input, so that its small reads do not each cost a system call.
  std::unique_ptr<uint8_t[]> cache;
  uint64_t cacheStart = 0;
  uint64_t cacheSize = 0;
  // Input held in the caller's memory: bytes [0, size), read in place.
  const uint8_t *memory = nullptr;
};

// Opens `path` ("-" for standard input). On failure returns false with
// `error` set to the reason (strerror text).
bool openBlockFile(const std::string &path, HostBlockFile &file, std::string &error);
// The same for a descriptor that the caller keeps (as standard input is
// kept): a regular file is read in place through a descriptor of its own,
// anything else as a stream.
bool openBlockFileOnDescriptor(int fd, HostBlockFile &file, std::string &error);
// Input that is already in memory: `data` must stay until the file is closed.
void openBlockFileInMemory(const uint8_t *data, uint64_t size, HostBlockFile &file);

// Reads ahead until `bytes` bytes are there or the input ends; returns the
// bytes there are (for decisions taken before decoding: the format check,
// the size limit of ODT). Reading a stream to its end tells its size.
uint64_t readAhead(HostBlockFile &file, uint64_t bytes);

// Reads `size` bytes at `offset` of what readAhead or the filter has read;
// returns how many there were.
uint64_t peek(HostBlockFile &file, uint64_t offset, void *dest, uint64_t size);

// Whether the input was read only in part: a read error, a file that
// shrank while it was read, a stream that could not be kept or that was
// not read to its end (a document refused as too large before it was
// decoded), or the 4 GiB limit. What was read is then not the whole input.
inline bool readInPart(const HostBlockFile &file) {
  return file.readErrno != 0 || file.shrank || !file.spoolError.empty() || file.truncated ||
         !file.ended;
}

void closeBlockFile(HostBlockFile &file);

}  // namespace m11view
