// One document converted into one output: standard output or a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "block_file.h"
#include "document_handler.h"
#include "filter_library.h"
#include "format_check.h"
#include "options.h"
#include "output_buffer.h"

namespace m11view {

// What a warning or an error is about, for callers that act on it rather
// than show it (the conversion library gives it as a code).
enum class Problem {
  Other,         // none of those below
  CannotOpen,    // the input could not be opened
  NotADocument,  // the format check's verdict (an error with --strict)
  ShortFile,     // shorter than a document's header
  TooLarge,      // over the ODT size limit
  Conversion,    // the filter could not be set up, or the writer could not make its output
  ReadError,     // reading failed, or a stream could not be kept
  Truncated,     // only the first 4 GiB were read
  CutOff,        // the document ends before its last record or paragraph does
  WriteError,    // the output could not be written
};

struct ConversionResult {
  bool ok = true;
  std::string messages;  // lines for standard error, "m11view: FILE: ...", in the order they arose
  // The warnings and errors among the messages, for the batch report:
  // what follows "m11view: FILE: " (and "warning: "), or "OTHER: reason"
  // where the message is about another file than the input.
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  // What each of them is about, in the same order.
  std::vector<Problem> warningProblems;
  std::vector<Problem> errorProblems;
  std::optional<FormatVerdict> verdict;  // once the format check has run
  bool shown = false;                    // the document went to the output
};

// What went wrong in writing the output, as the errors say it; null when
// the output was written.
const std::string *writeFailure(const ConversionResult &result);

// A warning about `input` (the conversion goes on): `message` for standard
// error, `text` for the report.
void addWarning(ConversionResult &result, const std::string &input, const std::string &message,
                const std::string &text, Problem problem = Problem::Other);
// A failure of the conversion of `input`; `subject` names what failed (the
// input, or the output it was written to).
void addError(ConversionResult &result, const std::string &input, const std::string &subject,
              const std::string &reason, Problem problem = Problem::Other);

// The conversion of an opened input into `out`: the conversion library's
// every call to convert comes here.
// `watcher`, when given, sees the document's events as the writer does
// (none with the trace, which reads no events).
void convertOpened(const FilterLibrary &filter, const Options &options, const std::string &input,
                   const std::string &title, HostBlockFile &file, OutputBuffer &out,
                   const std::string &outputName, const std::string &heading,
                   ConversionResult &result, DocumentHandler *watcher = nullptr);

// The format check's verdict on `file`, read ahead as far as it needs
// before any output, so that it works on pipes too.
FormatVerdict judgeFormat(HostBlockFile &file);

}  // namespace m11view
