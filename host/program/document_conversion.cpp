/*
 * Runs one input through the conversion library's C interface and turns what the library reports
 * into a DocumentResult. The constructor fills one m11_options from the command line; convert
 * opens the input, adds the strings of this document to a copy of those options and converts into
 * the caller's descriptor. Both library steps report through a LibraryResult, and takeMessages
 * copies its texts out before it is released. A failed open returns early, with opened still
 * false.
 */
#include "document_conversion.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "display_name.h"
#include "error_text.h"
#include "output_names.h"

namespace m11view {

void addError(DocumentResult &result, const std::string &input, const std::string &subject,
              const std::string &reason) {
  result.ok = false;
  result.messages += diagnostic(subject, reason);
  // With input a.m11, a failure of a.m11 itself is stored as the bare reason; one of out.txt gets
  // that file's display name in front.
  result.errors.push_back(subject == input ? reason : displayName(subject) + ": " + reason);
}

namespace {

// A result of the library's, released however the conversion ends.
struct LibraryResult {
  LibraryResult() { m11_result_init(&result); }
  ~LibraryResult() { m11_result_release(&result); }
  LibraryResult(const LibraryResult &) = delete;
  LibraryResult &operator=(const LibraryResult &) = delete;
  m11_result result;
};

struct DocumentCloser {
  void operator()(m11_document *document) const { m11_close(document); }
};
using OpenDocument = std::unique_ptr<m11_document, DocumentCloser>;

// What the batch keeps of the library's messages. A failure that came
// without one (memory ran out for it too) is said in the code's words.
void takeMessages(const m11_result &from, const std::string &input, DocumentResult &result) {
  if (from.diagnostics != nullptr) result.messages += from.diagnostics;
  const size_t errorsBefore = result.errors.size();
  for (size_t i = 0; i < from.message_count; ++i) {
    const m11_message &message = from.messages[i];
    if (M11_IS_WARNING(message.code)) {
      result.warnings.emplace_back(message.text);
      continue;
    }
    result.ok = false;
    result.errors.emplace_back(message.text);
    // The first write error is kept; later ones go only into errors.
    if (message.code == M11_ERROR_WRITE && !result.writeFailure) {
      result.writeFailure = message.text;
    }
  }
  // Only errors added by this call count: a failure status that came with two warnings and no
  // error still gets one entry here.
  if (from.status != M11_OK && result.errors.size() == errorsBefore) {
    addError(result, input, input, m11_code_description(from.status));
  }
}

}  // namespace

DocumentConverter::DocumentConverter(const CommandLine &commandLine, std::string filterPath,
                                     bool digest)
    : filterPath_(std::move(filterPath)) {
  const CommandLine &c = commandLine;
  m11_options_init(&options_);
  options_.output = c.output;
  options_.paper = c.paper;
  options_.page_length = c.pageLength;
  options_.show_codes = c.showCodes ? 1 : 0;
  options_.strict = c.strict ? 1 : 0;
  options_.date = c.date.c_str();
  options_.answers = c.answers.c_str();
  options_.max_odt_size = c.maxOdtBytes;
  options_.digest = digest ? 1 : 0;
}

DocumentResult DocumentConverter::convert(const std::string &input, int fd,
                                          const std::string &outputName,
                                          const std::string &heading) const {
  DocumentResult result;
  // An empty name names no file; the library would call it a missing
  // argument.
  if (input.empty()) {
    addError(result, input, input, errorText(ENOENT));
    return result;
  }
  m11_open_options openOptions;
  m11_open_options_init(&openOptions);
  openOptions.filter_path = filterPath_.c_str();
  m11_document *opened = nullptr;
  {
    // The block ends the life of the open's result before the conversion starts. On failure
    // takeMessages has copied its texts by then.
    LibraryResult open;
    if (input == "-") {
      m11_open_fd(STDIN_FILENO, &openOptions, &opened, &open.result);
    } else {
      m11_open_path(input.c_str(), &openOptions, &opened, &open.result);
    }
    if (opened == nullptr) {
      takeMessages(open.result, input, result);
      return result;
    }
  }
  const OpenDocument document(opened);
  result.opened = true;

  const std::string title = titleFor(input);
  // convert is const and options_ serves every document, so the per-document pointers go into a
  // copy. They point at strings that live until this call returns.
  m11_options options = options_;
  options.title = title.c_str();
  options.heading = heading.c_str();
  options.output_name = outputName.c_str();
  LibraryResult converted;
  const m11_result &r = converted.result;
  m11_convert_to_fd(document.get(), &options, fd, &converted.result);
  takeMessages(r, input, result);
  result.size = r.input_size;
  if (r.sha256[0] != '\0') result.sha256 = std::string(r.sha256);
  // A negative value leaves looksLikeDocument unset; 0 makes it false and 1 true.
  if (r.looks_like_document >= 0) {
    result.looksLikeDocument = r.looks_like_document == 1;
    // The verdict is already taken from the result, so this call is made for its reason alone,
    // copied while the document is still open.
    const char *reason = nullptr;
    m11_looks_like_document(document.get(), &reason);
    if (reason != nullptr) result.notADocumentReason = reason;
  }
  result.shown = r.document_written != 0;
  return result;
}

}  // namespace m11view
