/*
 * Gathers the messages and figures of a call in a Report and copies them into the caller's
 * m11_result. Errors arrive singly through error() or with a conversion's warnings through add(),
 * and the first error recorded decides the status. fillResult() then builds a full-size result and
 * copies it field by field, as far as the caller's struct reaches. Message texts travel in one
 * heap block that the caller comes to own.
 */
#include "report.h"

#include <cstdlib>
#include <cstring>

#include "display_name.h"
#include "sized_struct.h"

namespace m11convert {
namespace {

using m11view::Problem;

m11_code errorCode(Problem problem) {
  switch (problem) {
    case Problem::CannotOpen: return M11_ERROR_OPEN;
    case Problem::NotADocument: return M11_ERROR_NOT_A_DOCUMENT;
    case Problem::TooLarge: return M11_ERROR_TOO_LARGE;
    case Problem::Conversion: return M11_ERROR_CONVERSION;
    case Problem::ReadError: return M11_ERROR_READ;
    case Problem::WriteError: return M11_ERROR_WRITE;
    // These have no error code of their own and end as M11_ERROR_OTHER. They are listed instead of
    // covered by a default, so a compiler that checks enum switches can point out a new Problem.
    case Problem::ShortFile:
    case Problem::Truncated:
    case Problem::CutOff:
    case Problem::Other: break;
  }
  return M11_ERROR_OTHER;
}

m11_code warningCode(Problem problem) {
  switch (problem) {
    case Problem::NotADocument: return M11_WARNING_NOT_A_DOCUMENT;
    case Problem::ShortFile: return M11_WARNING_SHORT_FILE;
    case Problem::Truncated: return M11_WARNING_TRUNCATED;
    case Problem::CutOff: return M11_WARNING_CUT_OFF;
    default: return M11_WARNING_OTHER;
  }
}

// The problem of the `i`th message; Other where a caller of the conversion
// recorded a message without one.
Problem problemAt(const std::vector<Problem> &problems, size_t i) {
  return i < problems.size() ? problems[i] : Problem::Other;
}

// Whether an error's message names the input before its reason: not one
// about the caller's arguments, the filter or memory (which concern no
// file), nor one about the output (which begins with the output's name).
bool isAboutInput(m11_code code) {
  switch (code) {
    case M11_ERROR_ARGUMENT:
    case M11_ERROR_NO_MEMORY:
    case M11_ERROR_FILTER:
    case M11_ERROR_WRITE: return false;
    default: return true;
  }
}

// One block holds the array, every text after it and the diagnostics, so
// that one free() releases them; nullptr when there is nothing to hold or
// no memory.
m11_message *allocateMessages(const Report &report, const char *&diagnostics) {
  // Set before the early returns, so the caller gets nullptr here whenever it gets no block.
  diagnostics = nullptr;
  const size_t count = report.warnings.size() + report.errors.size();
  if (count == 0) return nullptr;
  // Each text takes one byte more for its terminator: a warning "ab", an error "c" and empty
  // diagnostics need two array elements plus 3 + 2 + 1 bytes. The copying below must use the same
  // sizes, or it would overrun the block.
  size_t bytes = count * sizeof(m11_message) + report.diagnostics.size() + 1;
  for (const auto *list : {&report.warnings, &report.errors}) {
    for (const Report::Message &m : *list) bytes += m.text.size() + 1;
  }
  auto *messages = static_cast<m11_message *>(std::malloc(bytes));
  if (messages == nullptr) return nullptr;
  // The array comes first because it needs the alignment malloc gives; chars can start at any
  // address after it.
  char *text = reinterpret_cast<char *>(messages + count);
  size_t i = 0;
  // Warnings precede errors, so the first warning_count messages are the warnings.
  for (const auto *list : {&report.warnings, &report.errors}) {
    for (const Report::Message &m : *list) {
      std::memcpy(text, m.text.c_str(), m.text.size() + 1);
      messages[i++] = {m.code, text};
      text += m.text.size() + 1;
    }
  }
  std::memcpy(text, report.diagnostics.c_str(), report.diagnostics.size() + 1);
  diagnostics = text;
  return messages;
}

}  // namespace

void Report::error(m11_code code, std::string text) {
  if (isAboutInput(code) && !subject.empty()) {
    diagnostics += m11view::diagnostic(subject, text);
  } else {
    diagnostics += "m11view: " + text + "\n";
  }
  // The text is moved only now, after the diagnostics line has been made from it.
  errors.push_back({code, std::move(text)});
}

void Report::add(const m11view::ConversionResult &result) {
  diagnostics += result.messages;
  for (size_t i = 0; i < result.warnings.size(); ++i) {
    warnings.push_back({warningCode(problemAt(result.warningProblems, i)), result.warnings[i]});
  }
  for (size_t i = 0; i < result.errors.size(); ++i) {
    errors.push_back({errorCode(problemAt(result.errorProblems, i)), result.errors[i]});
  }
  // Without a verdict the earlier value stays, -1 if none was ever set.
  if (result.verdict) looksLikeDocument = result.verdict->looksLikeDocument ? 1 : 0;
}

void fillResult(const Report &report, m11_result *caller) {
  if (caller == nullptr || !sizeIsValid(caller)) return;
  m11_result r;
  m11_result_init(&r);
  r.status = report.status();
  // A caller whose struct ends before `messages` could never free the block, so none is allocated
  // for it.
  if (fieldFits(caller->struct_size, &m11_result::messages)) {
    m11_message *messages = allocateMessages(report, r.diagnostics);
    r.messages = messages;
    // When the allocation fails, message_count keeps its initial value, while warning_count and
    // error_count below still give the true numbers.
    if (messages != nullptr) r.message_count = report.warnings.size() + report.errors.size();
  }
  r.warning_count = report.warnings.size();
  r.error_count = report.errors.size();
  r.looks_like_document = report.looksLikeDocument;
  r.bytes_read = report.bytesRead;
  const m11view::TextStatistics &c = report.counts;
  r.counted = report.counted ? 1 : 0;
  r.paragraphs = c.paragraphs;
  r.words = c.words;
  r.characters = c.characters;
  r.non_ascii_characters = c.nonAsciiCharacters;
  r.graphics_characters = c.graphicsCharacters;
  r.page_breaks = c.pageBreaks;
  r.headers = c.subdocuments[0];
  r.footers = c.subdocuments[1];
  r.footnotes = c.subdocuments[2];
  r.comments = c.subdocuments[3];
  r.input_size = report.inputSize;
  r.document_written = report.documentWritten ? 1 : 0;
  // The strict comparison leaves room for the terminator: 64 characters need an array of at least
  // 65. A longer text is left out, not cut.
  if (report.sha256.size() < sizeof r.sha256) {
    std::memcpy(r.sha256, report.sha256.c_str(), report.sha256.size() + 1);
  }
  // Each put checks the caller's size for its own field, so a field set in `r` reaches the caller
  // only if it is listed here.
  const auto put = [&](auto member) { putField(r, caller, member); };
  put(&m11_result::status);
  put(&m11_result::messages);
  put(&m11_result::message_count);
  put(&m11_result::warning_count);
  put(&m11_result::error_count);
  put(&m11_result::looks_like_document);
  put(&m11_result::bytes_read);
  put(&m11_result::counted);
  put(&m11_result::paragraphs);
  put(&m11_result::words);
  put(&m11_result::characters);
  put(&m11_result::non_ascii_characters);
  put(&m11_result::graphics_characters);
  put(&m11_result::page_breaks);
  put(&m11_result::headers);
  put(&m11_result::footers);
  put(&m11_result::footnotes);
  put(&m11_result::comments);
  put(&m11_result::input_size);
  put(&m11_result::document_written);
  put(&m11_result::sha256);
  put(&m11_result::diagnostics);
}

void fillStatusOnly(m11_code status, m11_result *caller) {
  if (caller == nullptr || !sizeIsValid(caller)) return;
  m11_result r;
  m11_result_init(&r);
  r.status = status;
  // The failure counts as one error although no message describes it. Fields not listed below keep
  // what the caller had in them.
  r.error_count = 1;
  const auto put = [&](auto member) { putField(r, caller, member); };
  put(&m11_result::status);
  put(&m11_result::messages);
  put(&m11_result::message_count);
  put(&m11_result::warning_count);
  put(&m11_result::error_count);
  put(&m11_result::diagnostics);
}

}  // namespace m11convert
