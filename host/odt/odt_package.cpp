#include "odt_package.h"

#include <zip.h>

#include <cstdio>
#include <memory>

namespace m11view {
namespace {

struct SourceDeleter {
  void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceDeleter>;

std::string libzipError(zip_error_t *error) {
  return std::string("cannot make the package: ") + zip_error_strerror(error);
}

// Adds the entries; the archive is closed (written into its source) by
// the caller, or discarded on failure.
bool addEntries(zip_t *archive, const std::vector<PackageEntry> &entries, const PackageTime &time) {
  for (const PackageEntry &entry : entries) {
    // The bytes stay the caller's until the archive is closed.
    zip_source_t *data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    if (data == nullptr) return false;
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, 0);
    if (index < 0) {
      zip_source_free(data);
      return false;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, at, entry.compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 0) != 0 ||
        // MS-DOS time in UTC: libzip would convert a time_t with the local
        // time zone, and the bytes would differ between machines.
        zip_file_set_dostime(archive, at, time.dosTime, time.dosDate, 0) != 0) {
      return false;
    }
  }
  return true;
}

bool readAll(zip_source_t *source, std::string &bytes) {
  if (zip_source_open(source) != 0) return false;
  bool ok = zip_source_seek(source, 0, SEEK_END) == 0;
  const zip_int64_t size = ok ? zip_source_tell(source) : -1;
  ok = size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = zip_source_read(source, bytes.data(), bytes.size()) == size;
  }
  zip_source_close(source);
  return ok;
}

}  // namespace

bool buildPackage(const std::vector<PackageEntry> &entries, const PackageTime &time,
                  std::string &zip, std::string &error) {
  zip_error_t zipError;
  zip_error_init(&zipError);
  Source source(zip_source_buffer_create(nullptr, 0, 0, &zipError));
  if (source == nullptr) {
    error = libzipError(&zipError);
    zip_error_fini(&zipError);
    return false;
  }
  // The archive frees its source when it closes; the package is read
  // from the source afterwards.
  zip_source_keep(source.get());
  zip_t *archive = zip_open_from_source(source.get(), ZIP_TRUNCATE, &zipError);
  if (archive == nullptr) {
    zip_source_free(source.get());  // the reference the archive did not take
    error = libzipError(&zipError);
    zip_error_fini(&zipError);
    return false;
  }
  zip_error_fini(&zipError);
  if (!addEntries(archive, entries, time) || zip_close(archive) != 0) {
    error = libzipError(zip_get_error(archive));
    zip_discard(archive);
    return false;
  }
  if (!readAll(source.get(), zip)) {
    error = libzipError(zip_source_error(source.get()));
    return false;
  }
  return true;
}

}  // namespace m11view
