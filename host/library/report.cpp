#include "report.h"

#include <cstdlib>
#include <cstring>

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

// One block holds the array and every text after it, so that one free()
// releases them; nullptr when there is nothing to hold or no memory.
m11_message *allocateMessages(const Report &report) {
  const size_t count = report.warnings.size() + report.errors.size();
  if (count == 0) return nullptr;
  size_t bytes = count * sizeof(m11_message);
  for (const auto *list : {&report.warnings, &report.errors}) {
    for (const Report::Message &m : *list) bytes += m.text.size() + 1;
  }
  auto *messages = static_cast<m11_message *>(std::malloc(bytes));
  if (messages == nullptr) return nullptr;
  char *text = reinterpret_cast<char *>(messages + count);
  size_t i = 0;
  for (const auto *list : {&report.warnings, &report.errors}) {
    for (const Report::Message &m : *list) {
      std::memcpy(text, m.text.c_str(), m.text.size() + 1);
      messages[i++] = {m.code, text};
      text += m.text.size() + 1;
    }
  }
  return messages;
}

}  // namespace

void Report::add(const m11view::ConversionResult &result) {
  for (size_t i = 0; i < result.warnings.size(); ++i) {
    warnings.push_back({warningCode(problemAt(result.warningProblems, i)), result.warnings[i]});
  }
  for (size_t i = 0; i < result.errors.size(); ++i) {
    errors.push_back({errorCode(problemAt(result.errorProblems, i)), result.errors[i]});
  }
  if (result.verdict) looksLikeDocument = result.verdict->looksLikeDocument ? 1 : 0;
}

void fillResult(const Report &report, m11_result *caller) {
  if (caller == nullptr || !sizeIsValid(caller)) return;
  m11_result r;
  m11_result_init(&r);
  r.status = report.status();
  if (fieldFits(caller->struct_size, &m11_result::messages)) {
    m11_message *messages = allocateMessages(report);
    r.messages = messages;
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
}

void fillStatusOnly(m11_code status, m11_result *caller) {
  if (caller == nullptr || !sizeIsValid(caller)) return;
  m11_result r;
  m11_result_init(&r);
  r.status = status;
  r.error_count = 1;
  const auto put = [&](auto member) { putField(r, caller, member); };
  put(&m11_result::status);
  put(&m11_result::messages);
  put(&m11_result::message_count);
  put(&m11_result::warning_count);
  put(&m11_result::error_count);
}

}  // namespace m11convert
