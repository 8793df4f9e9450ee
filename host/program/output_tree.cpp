/*
 * Makes directories with plain mkdir calls, taking one that exists already as success, and turns a
 * failure into a reason for the caller. The two makers differ over links: one checks only the
 * finished path, with stat, which follows them; the other checks each existing step with lstat,
 * which does not.
 */
#include "output_tree.h"

#include <sys/stat.h>

#include <cerrno>

#include "error_text.h"

namespace m11view {

bool makeOutputDirectory(const std::string &dir, std::string &error) {
  // Starting at 1 keeps the leading slash from giving an empty prefix: "/a/b" makes "/a", then
  // "/a/b".
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    const std::string prefix = dir.substr(0, pos);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      error = errorText(errno);
      return false;
    }
  }
  // EEXIST also comes back for a plain file, so the type is checked here.
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = errorText(ENOTDIR);
    return false;
  }
  return true;
}

bool makeMirrorDirectory(const std::string &dir, const std::string &relative, std::string &failed,
                         std::string &error) {
  std::string path = dir;
  for (size_t start = 0; start < relative.size();) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    path += "/" + relative.substr(start, end - start);
    start = end + 1;
    // Conversions running at once may make the same directory: the one
    // that finds it made goes on.
    if (mkdir(path.c_str(), 0777) == 0) continue;
    struct stat st {};
    // Saved first, since lstat may overwrite errno.
    const int made = errno;
    if (made != EEXIST || lstat(path.c_str(), &st) != 0) {
      failed = path;
      error = errorText(made);
      return false;
    }
    if (!S_ISDIR(st.st_mode)) {
      failed = path;
      error = S_ISLNK(st.st_mode) ? "a symbolic link, not followed out of the output directory"
                                  : errorText(ENOTDIR);
      return false;
    }
  }
  return true;
}

std::string cannotWriteHere(const std::string &reason) { return "cannot write here: " + reason; }

}  // namespace m11view
