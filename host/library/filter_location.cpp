#include "filter_location.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>

namespace m11convert {
namespace {

constexpr const char *kFilterFile = "libvs_m11.so";

// A library that the caller names is a file: dlopen would look a bare name
// up in the loader's search path instead of the current directory.
std::string asFilePath(const std::string &path) {
  return path.find('/') == std::string::npos ? "./" + path : path;
}

// The directory that holds the code of this very function: that of
// libm11convert.so, or of a program the library is linked into.
std::string directoryOfThisLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&directoryOfThisLibrary), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  const std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool isFile(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens the filter at `path` and keeps its code mapped after the last
// document lets it go, so that the next open finds it loaded instead of
// mapping and relocating it again: most of the cost of a small document's
// call otherwise. The loader keeps that mark itself; the library keeps no
// state of its own for it.
bool openKeptLoaded(const std::string &path, m11view::FilterLibrary &filter, std::string &error) {
  if (!filter.open(path, error)) return false;
  if (void *kept = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD | RTLD_NODELETE)) {
    dlclose(kept);
  }
  return true;
}

}  // namespace

bool loadFilter(const std::string &explicitPath, m11view::FilterLibrary &filter,
                std::string &error) {
  if (!explicitPath.empty()) return openKeptLoaded(asFilePath(explicitPath), filter, error);
  const char *env = std::getenv("M11VIEW_FILTER");
  if (env != nullptr && *env != '\0') return openKeptLoaded(asFilePath(env), filter, error);
  const std::string dir = directoryOfThisLibrary();
  const std::string beside = dir.empty() ? std::string() : dir + "/" + kFilterFile;
  if (!beside.empty() && isFile(beside)) return openKeptLoaded(beside, filter, error);
  if (openKeptLoaded(m11view::kLoaderName, filter, error)) return true;
  error += "; looked for the filter in ";
  if (!beside.empty()) error += beside + ", ";
  error += std::string(m11view::kLoaderName) +
           " in the loader's search path (LD_LIBRARY_PATH, /etc/ld.so.cache); name it with "
           "filter_path or M11VIEW_FILTER";
  return false;
}

}  // namespace m11convert
