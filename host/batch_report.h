// --report=FILE: one JSON line per input of a batch, for scripts that
// check what a batch did:
//
//   {"path":"archive/a.m11","size":1234,"sha256":"…","looks_like_mass11":true,
//    "format_warning":null,"output":"out/archive/a.txt","status":"converted",
//    "warnings":[],"error":null}
//
// status is "converted", "warned" (converted, with warnings) or "failed";
// output is the file written, "-" for standard output, null when nothing
// was kept; size, sha256 and the verdict are null where the input could
// not be read. The report is written to a temporary file beside FILE and
// renamed to it at the end, like the outputs.
#pragma once

#include <optional>
#include <string>

#include "conversion.h"
#include "temporary_files.h"

namespace m11view {

enum class InputStatus { Converted, Warned, Failed };

InputStatus statusOf(const ConversionResult &result);

// One line of the report: `input` as given or found, `output` where its
// output went (nothing: none was kept).
std::string reportLine(const std::string &input, const std::optional<std::string> &output,
                       const ConversionResult &result);

class BatchReport {
 public:
  // Makes the temporary file beside `path`; false with `error` set (the
  // message to show) when it cannot be made.
  bool open(const std::string &path, unsigned mode, std::string &error);
  void add(const std::string &line) { text_ += line; }
  // Writes the lines and renames the file to its name; false with `error`
  // set (the message to show).
  bool commit(std::string &error);

 private:
  std::string path_;
  TemporaryFile file_;
  std::string text_;
};

}  // namespace m11view
