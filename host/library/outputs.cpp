/*
 * Hands converted bytes to the caller's callbacks, chunk by chunk or record by record, and works
 * out the mode for new files. A callback's nonzero result stops the write and comes back as an
 * errno. A record may span chunks, so RecordSink keeps the unfinished part between calls and
 * finish() must follow the last one.
 */
#include "outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace m11convert {

// A negative result is no errno, so it becomes EIO.
int errnoOfCallback(int result) { return result > 0 ? result : EIO; }

int CallbackSink::take(void *self, std::string_view bytes) {
  auto &s = *static_cast<CallbackSink *>(self);
  const int result = s.write_(s.user_, bytes.data(), bytes.size());
  return result == 0 ? 0 : errnoOfCallback(result);
}

int RecordSink::take(void *self, std::string_view bytes) {
  auto &s = *static_cast<RecordSink *>(self);
  while (!bytes.empty()) {
    const size_t newline = bytes.find('\n');
    s.line_.append(bytes.substr(0, newline));
    if (newline == std::string_view::npos) break;
    if (const int failure = s.deliver(); failure != 0) return failure;
    bytes.remove_prefix(newline + 1);
  }
  return 0;
}

int RecordSink::deliver() {
  const int result = record_(user_, line_.c_str(), line_.size());
  line_.clear();
  return result == 0 ? 0 : errnoOfCallback(result);
}

int RecordSink::finish() { return line_.empty() ? 0 : deliver(); }

unsigned newFileMode() {
  unsigned mask = 077;
  if (FILE *status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    }
    std::fclose(status);
  }
  // A umask of 022 gives 0644.
  return 0666u & ~mask;
}

}  // namespace m11convert
