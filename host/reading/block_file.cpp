#include "block_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "display_name.h"
#include "error_text.h"

namespace m11view {
namespace {

HostBlockFile &host(BlockFile *bf) { return *reinterpret_cast<HostBlockFile *>(bf); }

constexpr size_t kChunk = 64 * 1024;
// The filter reads 2 KB at a time; one pread of 128 KB serves 64 of them
// (a 64 MB document takes 512 system calls instead of 32,768).
constexpr size_t kCacheSize = 128 * 1024;

// pread that goes on after interruptions and short reads.
uint64_t readAt(int fd, void *dest, uint64_t size, uint64_t offset, int &error) {
  uint64_t done = 0;
  auto *out = static_cast<uint8_t *>(dest);
  while (done < size) {
    const ssize_t n = pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error == 0) error = errno;
      break;
    }
    if (n == 0) break;  // the file shrank while being read
    done += static_cast<uint64_t>(n);
  }
  return done;
}

bool writeAllAt(int fd, const uint8_t *data, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void endStream(HostBlockFile &f) {
  if (f.ownsStream && f.stream >= 0) ::close(f.stream);
  f.stream = -1;
  f.ended = true;
}

// At the most that is kept of a stream, one more byte tells whether it
// goes on; the stream ends there either way.
bool streamGoesOn(HostBlockFile &f) {
  uint8_t probe = 0;
  ssize_t n;
  do n = ::read(f.stream, &probe, 1);
  while (n < 0 && errno == EINTR);
  endStream(f);
  return n > 0;
}

std::string temporaryFolder() {
  const char *dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

const char *const kRoomAdvice = ": set TMPDIR to a folder with room";

int openMemorySpool() { return memfd_create("m11view-spool", MFD_CLOEXEC); }

// Copies what the spool holds into memory and goes on there, when the
// temporary folder has no room for more.
bool moveSpoolToMemory(HostBlockFile &f) {
  const int memory = openMemorySpool();
  if (memory < 0) return false;
  const auto piece = std::make_unique_for_overwrite<uint8_t[]>(kChunk);
  for (uint64_t at = 0; at < f.size;) {
    int error = 0;
    const uint64_t n = readAt(f.fd, piece.get(), std::min<uint64_t>(kChunk, f.size - at), at, error);
    if (n == 0 || !writeAllAt(memory, piece.get(), static_cast<size_t>(n), at)) {
      ::close(memory);
      return false;
    }
    at += n;
  }
  ::close(f.fd);
  f.fd = memory;
  f.spoolInMemory = true;
  return true;
}

// Keeps the latest piece of `n` bytes in the spool. False, with the
// reason set, when it cannot be kept: what cannot be kept cannot be read
// again, so the input ends there.
bool keepPiece(HostBlockFile &f, size_t n) {
  errno = 0;
  if (writeAllAt(f.fd, f.window.get(), n, f.size)) return true;
  const std::string why = errorText(errno != 0 ? errno : ENOSPC);
  if (f.spoolInMemory) {
    f.spoolError = f.spoolProblem + ", nor in memory (" + why + ")" + kRoomAdvice;
    return false;
  }
  const std::string problem =
      "no room in the temporary folder " + displayName(temporaryFolder()) + " (" + why + ")";
  if (f.size + n <= kMaxHeldInMemory && moveSpoolToMemory(f) &&
      writeAllAt(f.fd, f.window.get(), n, f.size)) {
    f.spoolProblem = problem;
    return true;
  }
  f.spoolError = problem + kRoomAdvice;
  return false;
}

// Reads the next piece of the stream into the window and keeps it in the
// spool; false at the end of the stream.
bool pullFromStream(HostBlockFile &f) {
  if (f.ended) return false;
  const uint64_t limit = f.spoolInMemory ? kMaxHeldInMemory : kMaxInputBytes;
  if (f.size >= limit) {
    const bool goesOn = streamGoesOn(f);
    if (!f.spoolInMemory) {
      f.truncated = goesOn;
    } else if (goesOn) {
      f.spoolError = f.spoolProblem + ", and no more than " +
                     std::to_string(kMaxHeldInMemory >> 20) + " MB is held in memory" + kRoomAdvice;
    }
    return false;
  }
  const uint64_t room = std::min<uint64_t>(kChunk, limit - f.size);
  ssize_t n;
  do n = ::read(f.stream, f.window.get(), room);
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    if (n < 0 && f.readErrno == 0) f.readErrno = errno;
    endStream(f);
    return false;
  }
  if (!keepPiece(f, static_cast<size_t>(n))) {
    endStream(f);
    return false;
  }
  f.windowStart = f.size;
  f.size += static_cast<uint64_t>(n);
  return true;
}

// Bytes below `size` are there to be read; a read that ends before them
// without an error found the file shorter than when it was opened.
void noteShortRead(HostBlockFile &f, uint64_t got, uint64_t wanted, int error) {
  if (got < wanted && error == 0) f.shrank = true;
}

// Copies what the read-ahead buffer holds of the bytes at `at` (at most
// `size`), filling it from the file first when it holds none of them.
// Returns 0 when the file has none (it shrank, or a read failed).
uint64_t readCached(HostBlockFile &f, void *dest, uint64_t size, uint64_t at) {
  const bool held = at >= f.cacheStart && at < f.cacheStart + f.cacheSize;
  if (!held) {
    if (!f.cache) f.cache = std::make_unique_for_overwrite<uint8_t[]>(kCacheSize);
    f.cacheStart = at;
    const uint64_t wanted = std::min<uint64_t>(kCacheSize, f.size - at);
    f.cacheSize = readAt(f.fd, f.cache.get(), wanted, at, f.readErrno);
    noteShortRead(f, f.cacheSize, wanted, f.readErrno);
  }
  const uint64_t offset = at - f.cacheStart;
  const uint64_t n = std::min(size, f.cacheSize - offset);
  std::memcpy(dest, f.cache.get() + offset, n);
  return n;
}

// Reads within the latest piece of a stream are served from memory, those
// before it from the spool (or the file); at the end of what has arrived,
// the next piece is read.
int32_t readOp(BlockFile *bf, void *dest, uint32_t size, uint32_t *count) {
  HostBlockFile &f = host(bf);
  *count = 0;
  auto *out = static_cast<uint8_t *>(dest);
  uint64_t done = 0;
  while (done < size) {
    const uint64_t at = f.position + done;
    if (at >= f.size) {
      if (f.ended || at > f.size || !pullFromStream(f)) break;
      continue;
    }
    const uint64_t wanted = std::min<uint64_t>(size - done, f.size - at);
    if (f.memory != nullptr) {
      std::memcpy(out + done, f.memory + at, wanted);
      done += wanted;
      continue;
    }
    if (f.window && at >= f.windowStart) {
      std::memcpy(out + done, f.window.get() + (at - f.windowStart), wanted);
      done += wanted;
      continue;
    }
    const uint64_t n = readCached(f, out + done, wanted, at);
    done += n;
    if (n == 0 || f.readErrno != 0) break;
  }
  *count = static_cast<uint32_t>(done);
  f.position += done;
  return done == 0 && f.readErrno != 0 ? -1 : 0;
}

// Offsets from the start are unsigned 32-bit, so files up to 4 GiB can be
// addressed; relative offsets are signed. A target before the start fails.
// The end of a stream is known once it has been read to the end.
int32_t seekOp(BlockFile *bf, int32_t origin, int32_t offset) {
  HostBlockFile &f = host(bf);
  int64_t target = 0;
  switch (origin) {
    case VW_SEEK_SET: target = static_cast<uint32_t>(offset); break;
    case VW_SEEK_CUR: target = static_cast<int64_t>(f.position) + offset; break;
    case VW_SEEK_END:
      readAhead(f, kMaxInputBytes);
      target = static_cast<int64_t>(f.size) + offset;
      break;
    default: return -1;
  }
  if (target < 0) return -1;
  f.position = static_cast<uint64_t>(target);
  return 0;
}

int32_t tellOp(BlockFile *bf, uint32_t *pos) {
  *pos = static_cast<uint32_t>(host(bf).position);
  return 0;
}

int32_t closeOp(BlockFile *bf) {
  closeBlockFile(host(bf));
  return 0;
}

// Documents of this format refer to no other files, and a name taken from a
// document must not open arbitrary files on the viewer's machine: refuse.
int32_t openOp(BlockFile **out, int32_t, const void *, int32_t) {
  *out = nullptr;
  return -1;
}

void installOps(HostBlockFile &file) {
  file.base.ops = {};
  file.base.ops.close = closeOp;
  file.base.ops.read = readOp;
  file.base.ops.seek = seekOp;
  file.base.ops.tell = tellOp;
  file.base.ops.open = openOp;
}

// An unlinked file in the temporary folder: nothing is left behind,
// whatever way m11view ends.
int openSpoolIn(const std::string &folder) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = folder + "/m11view-spool-XXXXXX";
  const int spool = mkostemp(name.data(), O_CLOEXEC);
  if (spool >= 0) unlink(name.c_str());
  return spool;
}

// The spool in the temporary folder, else in memory. False with `error`
// set when neither can be made.
bool openSpool(HostBlockFile &f, std::string &error) {
  const std::string folder = temporaryFolder();
  f.fd = openSpoolIn(folder);
  if (f.fd >= 0) return true;
  f.spoolProblem =
      "no temporary file can be made in " + displayName(folder) + " (" + errorText(errno) + ")";
  f.fd = openMemorySpool();
  if (f.fd >= 0) {
    f.spoolInMemory = true;
    return true;
  }
  error = f.spoolProblem + ", nor in memory (" + errorText(errno) + ")" + kRoomAdvice;
  return false;
}

// `borrowed`: the caller keeps `fd` (standard input, a descriptor given to
// the library), so it is neither closed nor read in place itself.
bool openDescriptor(int fd, bool borrowed, HostBlockFile &file, std::string &error) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    error = errorText(S_ISDIR(st.st_mode) ? EISDIR : errno);
    if (!borrowed) ::close(fd);
    return false;
  }
  if (S_ISREG(st.st_mode)) {
    // A borrowed regular file is read in place too, through a descriptor
    // of its own.
    file.fd = borrowed ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : fd;
    if (file.fd < 0) {
      error = errorText(errno);
      return false;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    file.fileSize = size;
    file.size = std::min(size, kMaxInputBytes);
    file.truncated = size > kMaxInputBytes;
    file.ended = true;
    return true;
  }
  if (!openSpool(file, error)) {
    if (!borrowed) ::close(fd);
    return false;
  }
  file.stream = fd;
  file.ownsStream = !borrowed;
  file.window = std::make_unique<uint8_t[]>(kChunk);
  file.size = 0;
  file.ended = false;
  return true;
}

}  // namespace

bool openBlockFile(const std::string &path, HostBlockFile &file, std::string &error) {
  if (path == "-") return openBlockFileOnDescriptor(STDIN_FILENO, file, error);
  installOps(file);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errorText(errno);
    return false;
  }
  return openDescriptor(fd, false, file, error);
}

bool openBlockFileOnDescriptor(int fd, HostBlockFile &file, std::string &error) {
  installOps(file);
  return openDescriptor(fd, true, file, error);
}

void openBlockFileInMemory(const uint8_t *data, uint64_t size, HostBlockFile &file) {
  installOps(file);
  file.memory = data;
  file.size = std::min(size, kMaxInputBytes);
  file.truncated = size > kMaxInputBytes;
  file.ended = true;
}

uint64_t readAhead(HostBlockFile &file, uint64_t bytes) {
  while (file.size < bytes && pullFromStream(file)) {
  }
  return std::min(file.size, bytes);
}

uint64_t peek(HostBlockFile &file, uint64_t offset, void *dest, uint64_t size) {
  if (offset >= file.size) return 0;
  if (file.memory != nullptr) {
    const uint64_t n = std::min(size, file.size - offset);
    std::memcpy(dest, file.memory + offset, n);
    return n;
  }
  if (file.fd < 0) {
    if (!file.window || offset < file.windowStart) return 0;
    const uint64_t n = std::min(size, file.size - offset);
    std::memcpy(dest, file.window.get() + (offset - file.windowStart), n);
    return n;
  }
  int error = 0;
  const uint64_t wanted = std::min(size, file.size - offset);
  const uint64_t got = readAt(file.fd, dest, wanted, offset, error);
  noteShortRead(file, got, wanted, error);
  return got;
}

void closeBlockFile(HostBlockFile &file) {
  endStream(file);
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  file.memory = nullptr;
  file.size = 0;  // reads after a close find the end of the data
  file.cacheSize = 0;
}

}  // namespace m11view
