// m11view's BlockFile as the filter uses it: small reads and seeks through
// the ops table, over a regular file and over a pipe, for files larger than
// the read-ahead buffer, so that reads cross its edges and go back behind it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "block_file.h"

namespace m11view {
namespace {

// Bytes that differ from their neighbours and from those 128 KB away.
std::vector<uint8_t> pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

std::string writeTempFile(const std::vector<uint8_t> &bytes) {
  const char *dir = std::getenv("TMPDIR");
  std::string name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/bf-XXXXXX";
  const int fd = mkstemp(name.data());
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  return name;
}

// Reads `size` bytes at `offset` through the ops, as the filter does.
std::vector<uint8_t> readAtOffset(HostBlockFile &f, uint32_t offset, uint32_t size) {
  EXPECT_EQ(f.base.ops.seek(&f.base, VW_SEEK_SET, static_cast<int32_t>(offset)), 0);
  std::vector<uint8_t> out(size);
  uint32_t count = 0;
  EXPECT_EQ(f.base.ops.read(&f.base, out.data(), size, &count), 0);
  out.resize(count);
  return out;
}

std::vector<uint8_t> slice(const std::vector<uint8_t> &bytes, size_t offset, size_t size) {
  if (offset >= bytes.size()) return {};
  const size_t end = std::min(bytes.size(), offset + size);
  return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
          bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

constexpr size_t kFileSize = 300 * 1024 + 123;

// Every read of the filter, 2 KB in order, then reads that go back, cross
// the 128 KB edges of the read-ahead buffer, reach past the end, or are
// larger than the buffer.
void checkReads(HostBlockFile &f, const std::vector<uint8_t> &bytes) {
  std::vector<uint8_t> all;
  for (uint32_t at = 0; at < bytes.size(); at += 2048) {
    const auto piece = readAtOffset(f, at, 2048);
    all.insert(all.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(all, bytes);
  const struct {
    uint32_t offset, size;
  } reads[] = {
      {0, 500},          {131072 - 100, 2048}, {1000, 5000},       {262144 - 1, 2},
      {kFileSize - 10, 2048}, {kFileSize, 16},  {kFileSize + 5, 16}, {7, 200 * 1024},
  };
  for (const auto &r : reads) {
    EXPECT_EQ(readAtOffset(f, r.offset, r.size), slice(bytes, r.offset, r.size))
        << "at " << r.offset << ", " << r.size << " bytes";
  }
}

TEST(HostBlockFile, ARegularFileReadsAsItIsWhereverTheReadsFall) {
  const auto bytes = pattern(kFileSize);
  const std::string path = writeTempFile(bytes);
  HostBlockFile f;
  std::string error;
  ASSERT_TRUE(openBlockFile(path, f, error)) << error;
  checkReads(f, bytes);
  closeBlockFile(f);
  unlink(path.c_str());
}

// A file cut shorter after it was opened (another program rewrote it)
// gives fewer bytes than its size said: that is known, and the input
// counts as read only in part, for the filter's reads and the host's own.
TEST(HostBlockFile, AFileThatShrankWhileReadIsReadOnlyInPart) {
  const auto bytes = pattern(kFileSize);
  for (const bool throughPeek : {false, true}) {
    SCOPED_TRACE(throughPeek ? "peek" : "the filter's reads");
    for (const size_t cutTo : {kFileSize, kFileSize - 1, size_t{1000}, size_t{0}}) {
      SCOPED_TRACE(cutTo);
      const std::string path = writeTempFile(bytes);
      HostBlockFile f;
      std::string error;
      ASSERT_TRUE(openBlockFile(path, f, error)) << error;
      ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(cutTo)), 0);
      std::vector<uint8_t> all(kFileSize);
      uint64_t got = 0;
      if (throughPeek) {
        got = peek(f, 0, all.data(), kFileSize);
      } else {
        for (uint64_t n = 1; n != 0 && got < kFileSize; got += n) {
          n = readAtOffset(f, static_cast<uint32_t>(got), 2048).size();
        }
      }
      EXPECT_EQ(got, cutTo);
      EXPECT_EQ(f.shrank, cutTo < kFileSize);
      EXPECT_EQ(readInPart(f), cutTo < kFileSize);
      EXPECT_EQ(f.readErrno, 0);
      closeBlockFile(f);
      unlink(path.c_str());
    }
  }
}

// A pipe: the reads go forward as it arrives, those that go back come from
// the spool.
void checkPipe(bool inMemory) {
  const auto bytes = pattern(kFileSize);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fds[1]);
  });
  HostBlockFile f;
  std::string error;
  ASSERT_TRUE(openBlockFile("/dev/fd/" + std::to_string(fds[0]), f, error)) << error;
  checkReads(f, bytes);
  EXPECT_EQ(f.spoolError, "");
  EXPECT_EQ(f.spoolInMemory, inMemory);
  closeBlockFile(f);
  writer.join();
  close(fds[0]);
}

TEST(HostBlockFile, APipeReadsAsItIsWhereverTheReadsFall) { checkPipe(false); }

// Where the temporary folder takes no file, the spool is in memory.
TEST(HostBlockFile, APipeReadsAsItIsWithoutATemporaryFolder) {
  const char *before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", "/nonexistent", 1);
  checkPipe(true);
  if (before != nullptr) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
}

}  // namespace
}  // namespace m11view
