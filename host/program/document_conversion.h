// One input of a batch converted into one output, through the conversion
// library's C interface, and what the batch keeps of it for its messages,
// its report and its exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"

namespace m11view {

struct DocumentResult {
  bool ok = true;
  std::string messages;  // lines for standard error, in the order they arose
  // The warnings and errors among the messages, for the report: what
  // follows "m11view: FILE: ", or "OTHER: reason" where the message is
  // about another file than the input.
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  // The error that says the output could not be written, if one does.
  std::optional<std::string> writeFailure;
  // What was read of the input, once it could be opened.
  bool opened = false;
  uint64_t size = 0;                  // a regular file's size; of a stream, the bytes that arrived
  std::optional<std::string> sha256;  // when asked for, of an input read whole
  std::optional<bool> looksLikeDocument;  // once the format check has run
  std::string notADocumentReason;
  bool shown = false;                 // the document went to the output
};

// A failure of the conversion of `input` that the batch finds itself;
// `subject` names what failed (the input, or the output it was written to).
void addError(DocumentResult &result, const std::string &input, const std::string &subject,
              const std::string &reason);

// Converts the inputs of a batch with the settings of its command line.
class DocumentConverter {
 public:
  // `filterPath`: the filter library that m11view has opened and checked.
  // `digest`: each result gets its input's SHA-256. The command line must
  // outlive the converter, which points at its strings.
  DocumentConverter(const CommandLine &commandLine, std::string filterPath, bool digest);

  // Converts `input` ("-" for standard input) and writes it to `fd`.
  // `outputName` names the output in a write error. `heading` goes out
  // just before the document, once it is known to be shown.
  DocumentResult convert(const std::string &input, int fd, const std::string &outputName,
                         const std::string &heading = {}) const;

 private:
  std::string filterPath_;
  m11_options options_;  // what every document of the batch is converted with
};

}  // namespace m11view
