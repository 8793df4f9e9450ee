/*
 * Turns the outcome of an input into one JSON line and gathers such lines in memory until the
 * report is written in one go. reportLine serves inputs that were tried and passedOverLine those
 * that were not; both write the same members in the same order. A BatchReport must be opened
 * before it is committed: open chooses between a temporary file and a descriptor on a special
 * file, and commit follows that choice by looking at inPlace_.
 */
#include "batch_report.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "display_name.h"
#include "error_text.h"
#include "json_line_writer.h"
#include "output_buffer.h"
#include "output_names.h"

namespace m11view {
namespace {

// Failed leaves the switch for the return below, so the function has a result on every path, and
// with no default label a compiler can warn about a status added later.
const char *statusName(InputStatus status) {
  switch (status) {
    case InputStatus::Converted: return "converted";
    case InputStatus::Warned: return "warned";
    case InputStatus::Failed: break;
  }
  return "failed";
}

void optionalString(JsonLineWriter &w, const char *key, const std::optional<std::string> &value) {
  w.key(key);
  if (value) {
    w.string(*value);
  } else {
    w.null();
  }
}

void optionalCount(JsonLineWriter &w, const char *key, const std::optional<uint64_t> &value) {
  w.key(key);
  if (value) {
    w.count(*value);
  } else {
    w.null();
  }
}

std::string base64(const std::string &bytes) {
  // Base64 takes four characters for every three bytes begun, and EVP_EncodeBlock adds a NUL: 4
  // bytes need 4 * 2 + 1 = 9. The count it returns leaves the NUL out, so the string gets 8.
  std::vector<unsigned char> text(4 * ((bytes.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char *>(bytes.data()),
                                static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char *>(text.data()), static_cast<size_t>(n));
}

// The path as it is shown, and when that is not its bytes, the bytes.
void pathMembers(JsonLineWriter &w, const std::string &path) {
  const std::string shown = displayName(path);
  w.member("path", shown);
  optionalString(w, "path_bytes",
                 shown == path ? std::nullopt : std::optional<std::string>(base64(path)));
}

// The size of a regular file that could not be opened, from the file
// system: a file that may not be read has a size all the same.
std::optional<uint64_t> sizeOnDisk(const std::string &path) {
  struct stat st {};
  // Standard input has no name to look up, so its descriptor is asked: redirected from a file it
  // has a size, while a pipe fails the S_ISREG test and gives null.
  const bool found = path == "-" ? fstat(STDIN_FILENO, &st) == 0 : stat(path.c_str(), &st) == 0;
  if (!found || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

std::optional<std::string> errorOf(const DocumentResult &result) {
  if (result.errors.empty()) return std::nullopt;
  std::string joined;
  // The separator goes in only once something has been joined, so "a" and "b" become "a; b" and a
  // single message stays as it is.
  for (const std::string &e : result.errors) joined += (joined.empty() ? "" : "; ") + e;
  return joined;
}

}  // namespace

InputStatus statusOf(const DocumentResult &result) {
  // Failure comes before warnings: a result that is not ok counts as failed even if it also
  // carries warnings.
  if (!result.ok) return InputStatus::Failed;
  return result.warnings.empty() ? InputStatus::Converted : InputStatus::Warned;
}

std::string reportLine(const std::string &input, const std::optional<std::string> &output,
                       const DocumentResult &result) {
  std::string line;
  JsonLineWriter w(line);
  w.beginRecord();
  pathMembers(w, input);
  optionalCount(w, "size", result.opened ? std::optional<uint64_t>(result.size) : sizeOnDisk(input));
  optionalString(w, "sha256", result.sha256);
  w.key("looks_like_mass11");
  if (result.looksLikeDocument) {
    w.boolean(*result.looksLikeDocument);
  } else {
    w.null();
  }
  // The reason is given only with a negative verdict; a positive one, or none at all, leaves null
  // here.
  optionalString(w, "format_warning",
                 result.looksLikeDocument && !*result.looksLikeDocument
                     ? std::optional<std::string>(result.notADocumentReason)
                     : std::nullopt);
  optionalString(w, "output", output ? std::optional<std::string>(displayName(*output)) : std::nullopt);
  w.member("status", statusName(statusOf(result)));
  w.key("skip_reason");
  w.null();
  w.key("warnings");
  w.beginArray();
  for (const std::string &warning : result.warnings) w.string(warning);
  w.endArray();
  optionalString(w, "error", errorOf(result));
  w.endRecord();
  return line;
}

std::string passedOverLine(const std::string &path, const std::optional<uint64_t> &size,
                           const std::string &reason) {
  std::string line;
  JsonLineWriter w(line);
  w.beginRecord();
  pathMembers(w, path);
  optionalCount(w, "size", size);
  for (const char *key : {"sha256", "looks_like_mass11", "format_warning", "output"}) {
    w.key(key);
    w.null();
  }
  w.member("status", "skipped");
  w.member("skip_reason", reason);
  w.key("warnings");
  w.beginArray();
  w.endArray();
  w.key("error");
  w.null();
  w.endRecord();
  return line;
}

namespace {

// A name that exists and is no regular file (nor a directory, which the
// batch refuses before): a device, a FIFO or a socket.
bool isSpecialFile(const std::string &path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a device counts as one. A name that leads to nothing
  // makes stat fail and is not special.
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// The file that `path` names once symbolic links are followed, or `path`
// itself when it leads to nothing yet.
std::string fileNamedBy(const std::string &path) {
  char *resolved = realpath(path.c_str(), nullptr);
  // Given a null buffer, realpath allocates the result with malloc, hence the copy and the free
  // below.
  if (resolved == nullptr) return path;
  std::string file = resolved;
  std::free(resolved);
  return file;
}

}  // namespace

BatchReport::~BatchReport() {
  // Still open only when commit never ran on it, since commit sets inPlace_ to -1.
  if (inPlace_ >= 0) ::close(inPlace_);
}

bool BatchReport::open(const std::string &path, unsigned mode, std::string &error) {
  int failure = 0;
  if (isSpecialFile(path)) {
    path_ = path;
    // Without O_CREAT this opens only what already exists, and O_NOCTTY keeps a terminal from
    // becoming the controlling one. Opening a FIFO waits here until it has a reader.
    inPlace_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (inPlace_ >= 0) return true;
    error = "cannot write the report: " + errorText(errno);
    return false;
  }
  path_ = fileNamedBy(path);
  if (!file_.create(directoryOf(path_), mode, failure)) {
    error = "cannot write the report: " + errorText(failure);
    return false;
  }
  return true;
}

bool BatchReport::commit(std::string &error) {
  int failure = 0;
  if (inPlace_ >= 0) {
    const bool written = writeAll(inPlace_, text_, failure);
    // The descriptor is closed even after a failed write, but errno from close is taken only if
    // the write succeeded, so the first failure is the one reported.
    const int closed = ::close(inPlace_);
    if (written && closed != 0) failure = errno;
    inPlace_ = -1;
    if (written && closed == 0) return true;
    error = errorText(failure);
    return false;
  }
  // The order matters: the rename is tried only after all the text has been written, so a short
  // report never takes the final name.
  if (!writeAll(file_.fd(), text_, failure) || !file_.commit(path_, failure)) {
    error = errorText(failure);
    file_.discard();
    return false;
  }
  return true;
}

}  // namespace m11view
