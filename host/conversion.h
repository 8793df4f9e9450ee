// One document converted into one output: standard output or a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "filter_library.h"
#include "format_check.h"

namespace m11view {

struct ConversionResult {
  bool ok = true;
  std::string messages;  // lines for standard error, "m11view: FILE: ..."
  // The warnings and errors among the messages, for the batch report:
  // what follows "m11view: FILE: " (and "warning: "), or "OTHER: reason"
  // where the message is about another file than the input.
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  // What was read of the input, once it could be opened.
  bool opened = false;
  uint64_t size = 0;                     // a regular file's size; of a stream, the bytes that arrived
  std::optional<std::string> sha256;     // with --report, when the whole input could be read back
  std::optional<FormatVerdict> verdict;  // once the format check has run
  bool shown = false;                    // the document went to the output
  bool outputFailed = false;             // writing the output failed
};

// A warning about `input` (the conversion goes on): `message` for standard
// error, `text` for the report.
void addWarning(ConversionResult &result, const std::string &input, const std::string &message,
                const std::string &text);
// A failure of the conversion of `input`; `subject` names what failed (the
// input, or the output it was written to).
void addError(ConversionResult &result, const std::string &input, const std::string &subject,
              const std::string &reason);

// Converts `input` ("-" for standard input) and writes the result to `fd`.
// `title` is the document's name as a format shows it; `outputName` names
// the output in a write error. `heading` goes out just before the
// document, once the document is known to be shown (the name line of a
// batch on standard output).
ConversionResult convertToFd(const FilterLibrary &filter, const Options &options,
                             const std::string &input, const std::string &title, int fd,
                             const std::string &outputName, const std::string &heading = {});

// A diagnostic line for standard error; the subject is shown as
// displayName() shows file names.
std::string diagnostic(const std::string &subject, const std::string &reason);

}  // namespace m11view
