// --report=FILE: one JSON line per input of a batch, for scripts that
// check what a batch did:
//
//   {"path":"archive/a.m11","path_bytes":null,"size":1234,"sha256":"…",
//    "looks_like_mass11":true,"format_warning":null,"output":"out/archive/a.txt",
//    "status":"converted","skip_reason":null,"warnings":[],"error":null}
//
// status is "converted", "warned" (converted, with warnings), "failed", or
// "skipped" for a file that -r found and did not convert, with
// skip_reason saying why; output is the file written, "-" for standard
// output, null when nothing was kept; size is the file's (from the file
// system when it could not be read, null when it has none), sha256 and
// the verdict are null where the input could not be read, and sha256 also
// where it was read only in part (past 4 GiB, a read error, a pipe that
// could not be kept or was refused as too large before its end, a file
// that shrank), since a digest of part of it is not its digest.
// path is shown as valid UTF-8; when the name is not, path_bytes holds its
// bytes in base64, so that the line leads back to the file. The report is written
// to a temporary file beside FILE and renamed to it at the end, like the
// outputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document_conversion.h"
#include "temporary_files.h"

namespace m11view {

enum class InputStatus { Converted, Warned, Failed };

InputStatus statusOf(const DocumentResult &result);

// One line of the report: `input` as given or found, `output` where its
// output went (nothing: none was kept).
std::string reportLine(const std::string &input, const std::optional<std::string> &output,
                       const DocumentResult &result);

// The line of a file that -r passed over: `size` when it is a regular file.
std::string passedOverLine(const std::string &path, const std::optional<uint64_t> &size,
                           const std::string &reason);

class BatchReport {
 public:
  BatchReport() = default;
  ~BatchReport();
  BatchReport(const BatchReport &) = delete;
  BatchReport &operator=(const BatchReport &) = delete;

  // Makes the temporary file beside `path` (beside the file a symbolic
  // link at `path` leads to, so that the link stays); a device, a FIFO or
  // a socket at `path` is opened to be written where it stands instead,
  // since a file renamed over it would take its place. False with `error`
  // set (the message to show) when it cannot be made or opened.
  bool open(const std::string &path, unsigned mode, std::string &error);
  void add(const std::string &line) { text_ += line; }
  // Writes the lines and renames the file to its name; false with `error`
  // set (the message to show).
  bool commit(std::string &error);

 private:
  std::string path_;
  TemporaryFile file_;
  int inPlace_ = -1;  // the device, FIFO or socket written where it stands
  std::string text_;
};

}  // namespace m11view
