#include "input_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "conversion.h"
#include "error_text.h"

namespace m11view {
namespace {

std::string joinPath(const std::string &dir, const std::string &name) {
  return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The directory below DIR that a directory argument is mirrored under:
// its base name ("archive/" gives "archive"). ".", ".." and "/" have none
// of their own, and their trees go into DIR itself, as cp -r copies the
// contents of ".".
std::string mirrorRootFor(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const auto slash = dir.rfind('/');
  const std::string base = slash == std::string::npos ? dir : dir.substr(slash + 1);
  return base == "." || base == ".." ? std::string() : base;
}

std::string joinMirror(const std::string &mirror, const std::string &name) {
  return mirror.empty() ? name : mirror + "/" + name;
}

// Walks one directory argument, depth first without recursion (a tree can
// be deeper than a stack). Only the argument itself is taken through a
// symbolic link; links to directories inside the tree are not followed,
// so a link cannot lead the walk out of the tree or round in a circle.
class TreeWalk {
 public:
  TreeWalk(const Options &options, const std::optional<FileId> &outputDir)
      : options_(options), outputDir_(outputDir) {}

  std::vector<BatchInput> walk(const std::string &root) {
    found_.clear();
    visited_.clear();
    pending_.push_back({root, mirrorRootFor(root), true});
    while (!pending_.empty()) {
      const Pending next = pending_.back();
      pending_.pop_back();
      readDirectory(next);
    }
    std::sort(found_.begin(), found_.end(),
              [](const BatchInput &a, const BatchInput &b) { return a.path < b.path; });
    return std::move(found_);
  }

 private:
  struct Pending {
    std::string path;
    std::string mirror;
    bool isRoot;
  };

  void readDirectory(const Pending &dir) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (dir.isRoot ? 0 : O_NOFOLLOW);
    const int fd = open(dir.path.c_str(), flags);
    DIR *stream = fd >= 0 ? fdopendir(fd) : nullptr;
    if (stream == nullptr) {
      found_.push_back({dir.path, dir.mirror, errorText(errno)});
      if (fd >= 0) close(fd);
      return;
    }
    // DIR holds the outputs of this very batch; a directory seen before
    // was reached again through a bind mount.
    struct stat self {};
    if (fstat(fd, &self) == 0 &&
        ((outputDir_ && *outputDir_ == fileIdOf(self)) || !visited_.insert(fileIdOf(self)).second)) {
      closedir(stream);
      return;
    }
    for (;;) {
      errno = 0;
      const dirent *entry = readdir(stream);
      if (entry == nullptr) {
        if (errno != 0) found_.push_back({dir.path, dir.mirror, errorText(errno)});
        break;
      }
      const std::string name = entry->d_name;
      if (name != "." && name != "..") takeEntry(fd, dir, name);
    }
    closedir(stream);
  }

  void takeEntry(int dirFd, const Pending &dir, const std::string &name) {
    const std::string path = joinPath(dir.path, name);
    struct stat st {};
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) found_.push_back({path, dir.mirror, errorText(errno)});
      return;  // gone since the directory was read
    }
    if (S_ISDIR(st.st_mode)) {
      pending_.push_back({path, joinMirror(dir.mirror, name), false});
      return;
    }
    if (!isWantedName(options_, name)) return;
    if (S_ISLNK(st.st_mode)) {
      // A link is converted as the file it leads to; one that leads
      // nowhere is said to, since its name asks for it to be converted.
      if (fstatat(dirFd, name.c_str(), &st, 0) != 0) {
        found_.push_back({path, dir.mirror, errorText(errno)});
        return;
      }
    }
    // Pipes, sockets and devices in a tree are not documents, and reading
    // one could wait for ever.
    if (S_ISREG(st.st_mode)) found_.push_back({path, dir.mirror, {}});
  }

  const Options &options_;
  const std::optional<FileId> &outputDir_;
  std::vector<Pending> pending_;
  std::set<FileId> visited_;
  std::vector<BatchInput> found_;
};

bool isDirectory(const std::string &path) {
  struct stat st {};
  return path != "-" && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool isWantedName(const Options &options, const std::string &name) {
  if (options.includes.empty()) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".m11") == 0;
  }
  return std::any_of(options.includes.begin(), options.includes.end(),
                     [&](const std::string &glob) { return fnmatch(glob.c_str(), name.c_str(), 0) == 0; });
}

std::vector<BatchInput> gatherInputs(const Options &options, const std::optional<FileId> &outputDir,
                                     std::string &notices) {
  std::vector<BatchInput> inputs;
  TreeWalk walker(options, outputDir);
  for (const std::string &file : options.files) {
    // A file named on the command line is converted whatever its name;
    // without -r a directory stays an error, which the batch reports.
    if (!options.recursive || !isDirectory(file)) {
      inputs.push_back({file, {}, {}});
      continue;
    }
    std::vector<BatchInput> found = walker.walk(file);
    if (found.empty()) {
      notices += diagnostic(file, options.includes.empty()
                                      ? "no file ending in .m11 in it"
                                      : "no file matching --include in it");
    }
    inputs.insert(inputs.end(), std::make_move_iterator(found.begin()),
                  std::make_move_iterator(found.end()));
  }
  return inputs;
}

}  // namespace m11view
