// The identity of a file: its device and inode. Two names are the same file
// when their identities are equal, whatever links or ".." lead to them.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace m11view {

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId &) const = default;
  bool operator<(const FileId &o) const {
    return device != o.device ? device < o.device : inode < o.inode;
  }
};

inline FileId fileIdOf(const struct stat &st) { return {st.st_dev, st.st_ino}; }

// The identity of the file `path` names (links followed), if there is one.
inline std::optional<FileId> fileIdOf(const std::string &path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return fileIdOf(st);
}

}  // namespace m11view
