#include "block_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "error_text.h"

namespace m11view {
namespace {

HostBlockFile &host(BlockFile *bf) { return *reinterpret_cast<HostBlockFile *>(bf); }

int32_t readOp(BlockFile *bf, void *dest, uint32_t size, uint32_t *count) {
  HostBlockFile &f = host(bf);
  *count = 0;
  if (f.position >= f.size) return 0;
  const uint64_t wanted = std::min<uint64_t>(size, f.size - f.position);
  if (f.fd < 0) {
    std::memcpy(dest, f.memory.data() + f.position, wanted);
    *count = static_cast<uint32_t>(wanted);
    f.position += wanted;
    return 0;
  }
  uint64_t done = 0;
  auto *out = static_cast<uint8_t *>(dest);
  while (done < wanted) {
    const ssize_t n = pread(f.fd, out + done, wanted - done, static_cast<off_t>(f.position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (f.readErrno == 0) f.readErrno = errno;
      break;
    }
    if (n == 0) break;  // the file shrank while being read
    done += static_cast<uint64_t>(n);
  }
  *count = static_cast<uint32_t>(done);
  f.position += done;
  return done == 0 && f.readErrno != 0 ? -1 : 0;
}

// Offsets from the start are unsigned 32-bit, so files up to 4 GiB can be
// addressed; relative offsets are signed. A target before the start fails.
int32_t seekOp(BlockFile *bf, int32_t origin, int32_t offset) {
  HostBlockFile &f = host(bf);
  int64_t target = 0;
  switch (origin) {
    case VW_SEEK_SET: target = static_cast<uint32_t>(offset); break;
    case VW_SEEK_CUR: target = static_cast<int64_t>(f.position) + offset; break;
    case VW_SEEK_END: target = static_cast<int64_t>(f.size) + offset; break;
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

// Input that cannot be read in place (standard input, pipes, devices) is
// held in memory. The filter addresses files with 32-bit offsets, so more
// than 4 GiB is refused rather than read without end.
constexpr uint64_t kMaxMemoryInput = uint64_t{1} << 32;

bool readAll(int fd, std::vector<uint8_t> &into, std::string &error) {
  uint8_t chunk[65536];
  for (;;) {
    if (into.size() > kMaxMemoryInput) {
      error = "more than 4 GiB that cannot be read in place";
      into.clear();
      return false;
    }
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errorText(errno);
      return false;
    }
    if (n == 0) return true;
    into.insert(into.end(), chunk, chunk + n);
  }
}

}  // namespace

bool openBlockFile(const std::string &path, HostBlockFile &file, std::string &error) {
  installOps(file);
  const bool isStdin = path == "-";
  const int fd = isStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errorText(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    error = errorText(errno);
    if (!isStdin) ::close(fd);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = errorText(EISDIR);
    if (!isStdin) ::close(fd);
    return false;
  }
  if (S_ISREG(st.st_mode) && !isStdin) {
    file.fd = fd;
    file.size = static_cast<uint64_t>(st.st_size);
    return true;
  }
  const bool ok = readAll(fd, file.memory, error);
  if (!isStdin) ::close(fd);
  file.size = file.memory.size();
  return ok;
}

void closeBlockFile(HostBlockFile &file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  file.memory.clear();
  file.size = 0;  // reads after a close find the end of the data
}

}  // namespace m11view
