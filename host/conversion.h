// One document converted into one output: standard output or a file.
#pragma once

#include <string>

#include "cli_options.h"
#include "filter_library.h"

namespace m11view {

struct ConversionResult {
  bool ok = true;
  std::string messages;  // lines for standard error, "m11view: FILE: ..."
};

// Converts `input` ("-" for standard input) and writes the result to `fd`.
// `title` is the document's name as a format shows it; `outputName` names
// the output in a write error.
ConversionResult convertToFd(const FilterLibrary &filter, const Options &options,
                             const std::string &input, const std::string &title, int fd,
                             const std::string &outputName);

// A diagnostic line for standard error.
std::string diagnostic(const std::string &subject, const std::string &reason);

}  // namespace m11view
