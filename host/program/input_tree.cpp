#include "input_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "display_name.h"
#include "error_text.h"
#include "output_names.h"

namespace m11view {
namespace {

std::string joinPath(const std::string &dir, const std::string &name) {
  return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The directory below DIR that a directory argument is mirrored under:
// its base name ("archive/" gives "archive"). "." and ".." take the name
// of the directory they stand for ("box/." is box); "/" has none, and its
// tree goes into DIR itself.
std::string mirrorRootFor(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const auto slash = dir.rfind('/');
  std::string base = slash == std::string::npos ? dir : dir.substr(slash + 1);
  if (base == "." || base == "..") {
    char resolved[PATH_MAX];
    base = realpath(dir.c_str(), resolved) != nullptr ? baseNameOf(resolved) : std::string();
  }
  return base;
}

std::string joinMirror(const std::string &mirror, const std::string &name) {
  return mirror.empty() ? name : mirror + "/" + name;
}

const char *kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Walks one directory argument, depth first without recursion (a tree can
// be deeper than a stack). Only the argument itself is taken through a
// symbolic link; links to directories inside the tree are not followed,
// so a link cannot lead the walk out of the tree or round in a circle.
class TreeWalk {
 public:
  TreeWalk(const CommandLine &options, const std::optional<FileId> &outputDir)
      : options_(options), outputDir_(outputDir) {}

  // Appends the tree's files to `into`: those to convert to its inputs,
  // the others to those passed over, each list in the order of paths.
  // Returns how many there are to convert.
  size_t walk(const std::string &root, const std::string &mirror, GatheredInputs &into) {
    found_.clear();
    passedOver_.clear();
    visited_.clear();
    pending_.push_back({root, mirror, true});
    while (!pending_.empty()) {
      const Pending next = pending_.back();
      pending_.pop_back();
      readDirectory(next);
    }
    const auto byPath = [](const auto &a, const auto &b) { return a.path < b.path; };
    std::sort(found_.begin(), found_.end(), byPath);
    std::sort(passedOver_.begin(), passedOver_.end(), byPath);
    for (PassedOver &p : passedOver_) {
      const auto after = std::lower_bound(found_.begin(), found_.end(), p.path,
                                          [](const BatchInput &a, const std::string &path) {
                                            return a.path < path;
                                          });
      p.before = into.inputs.size() + static_cast<size_t>(after - found_.begin());
    }
    into.inputs.insert(into.inputs.end(), std::make_move_iterator(found_.begin()),
                       std::make_move_iterator(found_.end()));
    into.passedOver.insert(into.passedOver.end(), std::make_move_iterator(passedOver_.begin()),
                           std::make_move_iterator(passedOver_.end()));
    return found_.size();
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

  void passOver(const std::string &path, const struct stat &st, const std::string &reason) {
    std::optional<uint64_t> size;
    if (S_ISREG(st.st_mode)) size = static_cast<uint64_t>(st.st_size);
    passedOver_.push_back({path, size, reason, 0});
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
    // A link is converted as the file it leads to.
    struct stat target = st;
    const bool linkLeads = !S_ISLNK(st.st_mode) || fstatat(dirFd, name.c_str(), &target, 0) == 0;
    const int linkError = errno;
    if (linkLeads && S_ISLNK(st.st_mode) && S_ISDIR(target.st_mode)) {
      passOver(path, target, "a symbolic link to a directory, not followed");
      return;
    }
    if (const std::string reason = reasonToPassOver(options_, name); !reason.empty()) {
      passOver(path, target, reason);
      return;
    }
    // A link that leads nowhere is said to, since its name asks for it to
    // be converted.
    if (!linkLeads) {
      found_.push_back({path, dir.mirror, errorText(linkError)});
      return;
    }
    // Pipes, sockets and devices in a tree are not documents, and reading
    // one could wait for ever.
    if (S_ISREG(target.st_mode)) {
      found_.push_back({path, dir.mirror, {}});
    } else {
      passOver(path, target, std::string(kindOf(target.st_mode)) + ", not read");
    }
  }

  const CommandLine &options_;
  const std::optional<FileId> &outputDir_;
  std::vector<Pending> pending_;
  std::set<FileId> visited_;
  std::vector<BatchInput> found_;
  std::vector<PassedOver> passedOver_;
};

bool isDirectory(const std::string &path) {
  struct stat st {};
  return path != "-" && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool matchesAny(const std::vector<std::string> &globs, const std::string &name,
                std::string *which = nullptr) {
  for (const std::string &glob : globs) {
    if (fnmatch(glob.c_str(), name.c_str(), 0) != 0) continue;
    if (which != nullptr) *which = glob;
    return true;
  }
  return false;
}

// The mirror of each directory argument: its base name, or with "-2",
// "-3"... the first such name that no other argument has as its own, when
// an earlier tree of the command line took it.
class MirrorNames {
 public:
  explicit MirrorNames(const std::vector<std::string> &trees) {
    for (const std::string &tree : trees) own_.insert(mirrorRootFor(tree));
  }
  std::string claim(const std::string &tree) {
    const std::string base = mirrorRootFor(tree);
    if (base.empty() || taken_.insert(base).second) return base;
    for (unsigned n = 2;; ++n) {
      const std::string name = base + "-" + std::to_string(n);
      if (own_.count(name) == 0 && taken_.insert(name).second) return name;
    }
  }

 private:
  std::set<std::string> own_;
  std::set<std::string> taken_;
};

// Why a tree gave no file to convert. With --exclude, the tree may hold
// such files that it took away.
std::string noFileNotice(const CommandLine &options) {
  const std::string none = options.includes.empty() ? "no file ending in .m11"
                                                    : "no file ending in .m11 or matching --include";
  return none + (options.excludes.empty() ? " in it" : " in it, or only ones that --exclude leaves out");
}

}  // namespace

std::string reasonToPassOver(const CommandLine &options, const std::string &name) {
  std::string glob;
  if (matchesAny(options.excludes, name, &glob)) return "its name matches --exclude=" + glob;
  const bool m11 = name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".m11") == 0;
  if (m11 || matchesAny(options.includes, name)) return {};
  return options.includes.empty() ? "its name does not end in .m11"
                                  : "its name neither ends in .m11 nor matches --include";
}

GatheredInputs gatherInputs(const CommandLine &options, const std::optional<FileId> &outputDir) {
  GatheredInputs gathered;
  std::vector<std::string> trees;
  for (const std::string &file : options.files) {
    if (options.recursive && isDirectory(file)) trees.push_back(file);
  }
  MirrorNames mirrors(trees);
  TreeWalk walker(options, outputDir);
  for (const std::string &file : options.files) {
    // A file named on the command line is converted whatever its name.
    if (!options.recursive || !isDirectory(file)) {
      const char *problem = isDirectory(file) ? kDirectoryWithoutR : "";
      gathered.inputs.push_back({file, {}, problem});
      continue;
    }
    const std::string mirror = mirrors.claim(file);
    if (mirror != mirrorRootFor(file)) gathered.renamed.push_back({file, mirror});
    if (walker.walk(file, mirror, gathered) == 0) gathered.notices += diagnostic(file, noFileNotice(options));
  }
  return gathered;
}

}  // namespace m11view
