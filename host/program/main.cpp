// m11view: shows Mass 11 documents through the vs_m11 filter library,
// which it loads at run time like any other viewer host. It is a program
// on the conversion library (m11convert.h): the command line, the batch,
// the report and the progress are its own, each document's conversion the
// library's.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch.h"
#include "cli_options.h"
#include "filter_library.h"
#include "m11convert.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

// A library that the user names is a file: dlopen would look a bare name
// up in the loader's search path instead of the current directory.
std::string asFilePath(const std::string &path) {
  return path.find('/') == std::string::npos ? "./" + path : path;
}

std::string chooseFilterPath(const m11view::CommandLine &options) {
  if (!options.filterPath.empty()) return asFilePath(options.filterPath);
  const char *env = std::getenv("M11VIEW_FILTER");
  if (env != nullptr && *env != '\0') return asFilePath(env);
  return m11view::defaultFilterPath();
}

// A standard stream that m11view was started without (`>&-`) is taken by
// /dev/null, so that no file m11view opens gets its number and takes the
// documents meant for standard output, or the messages. Standard output
// gets it read-only: writing to it fails, and is said to, as a closed
// output should be.
void occupyClosedStandardStreams() {
  const int modes[] = {O_WRONLY, O_RDONLY, O_WRONLY};
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", modes[fd]);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

// The conversion library that the loader found must know every call that
// m11view makes: an older one, earlier on the search path, would end
// m11view at the first call it lacks.
bool libraryIsRecentEnough() {
  const int found = m11_interface_version();
  if (found >= M11_INTERFACE_VERSION) return true;
  Dl_info info{};
  const bool named = dladdr(reinterpret_cast<void *>(&m11_interface_version), &info) != 0 &&
                     info.dli_fname != nullptr;
  std::fprintf(stderr,
               "m11view: the conversion library %s has interface version %d, older than the %d "
               "this m11view needs\n",
               named ? info.dli_fname : "libm11convert.so.1", found, M11_INTERFACE_VERSION);
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  occupyClosedStandardStreams();
  if (!libraryIsRecentEnough()) return kExitFailure;
  m11view::CommandLine options;
  std::string error;
  if (!m11view::parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "m11view: %s\n%s\n", error.c_str(), m11view::usageLine());
    return kExitUsage;
  }
  if (options.help) {
    std::printf("%s\n\n%s", m11view::usageLine(), m11view::helpText());
    return 0;
  }
  if (options.version) {
    std::printf("m11view %s\n", M11VIEW_VERSION);
    return 0;
  }
  m11view::FilterLibrary filter;
  const std::string path = chooseFilterPath(options);
  if (!filter.open(path, error)) {
    std::fprintf(stderr, "m11view: %s\n", error.c_str());
    if (path == m11view::kLoaderName) {
      std::fprintf(stderr,
                   "m11view: looked for the filter in %s; name it with --filter=PATH or "
                   "M11VIEW_FILTER\n",
                   m11view::whereFilterWasSought().c_str());
    }
    return kExitFailure;
  }
  // The conversions open the very file that was checked here.
  return m11view::convertAll(options, filter.loadedFile());
}
