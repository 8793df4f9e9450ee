#include "conversion.h"

#include <cstring>
#include <vector>

#include "block_file.h"
#include "cut_off.h"
#include "display_name.h"
#include "document_tee.h"
#include "error_text.h"
#include "format_check.h"
#include "odt_limits.h"
#include "output_buffer.h"
#include "output_kinds.h"
#include "document_reader.h"
#include "stream_driver.h"
#include "trace_writer.h"

namespace m11view {

// The verdict on the header and the first 64 KB.
FormatVerdict judgeFormat(HostBlockFile &file) {
  const uint64_t seen = readAhead(file, kFormatCheckBytes);
  std::vector<uint8_t> head(seen);
  const uint64_t got = peek(file, 0, head.data(), seen);
  return checkFormat(head.data(), got, file.size);
}

namespace {

// Decodes `file` into the chosen output. False with `error` set when the
// filter could not be set up or the writer could not make its output;
// `cutOff` is set once the document was decoded and found cut off.
bool decodeInto(const FilterLibrary &filter, const Options &options, HostBlockFile &file,
                const DocumentInfo &info, OutputBuffer &out, DocumentHandler *watcher,
                std::optional<CutOff> &cutOff,
                std::string &error) {
  const OutputKind &kind = outputKind(options.output);
  if (kind.makeWriter == nullptr) {
    TraceWriter trace(out, options.answers);
    if (!driveStream(filter.entries(), file, trace, error)) return false;
    cutOff = findCutOff(file, info.looksLikeDocument, trace.endWatch());
    return true;
  }
  const auto writer = kind.makeWriter(options, out);
  DocumentEnd end;
  if (watcher != nullptr) {
    DocumentTee tee(*writer, *watcher);
    if (!readDocument(filter.entries(), file, info, tee, error, &end)) return false;
  } else if (!readDocument(filter.entries(), file, info, *writer, error, &end)) {
    return false;
  }
  cutOff = std::move(end.cutOff);
  error = writer->failure();
  return error.empty();
}

}  // namespace

// The checks and the decoding of an opened input; `file` stays open for
// the caller, which records what was read of it.
void convertOpened(const FilterLibrary &filter, const Options &options, const std::string &input,
                   const std::string &title, HostBlockFile &file, OutputBuffer &out,
                   const std::string &outputName, const std::string &heading,
                   ConversionResult &result, DocumentHandler *watcher) {
  // The ODT writers hold the whole document in memory: a document over
  // the limit is refused before any of it is decoded.
  if (outputKind(options.output).holdsDocument) {
    // A stream is read ahead just past the limit to tell whether it is over.
    readAhead(file, options.maxOdtBytes + 1);
    const std::string refusal = odtSizeRefusal(file.size, file.ended, options.maxOdtBytes);
    if (!refusal.empty()) {
      addError(result, input, input, refusal, Problem::TooLarge);
      return;
    }
  }
  DocumentInfo info;
  info.title = title;
  const FormatVerdict verdict = judgeFormat(file);
  // Bytes that could not be read are not judged: a read that failed (a
  // closed standard input, a bad block), or a file that shrank since it was
  // opened, is said as what it is, not as a file that is no document, and
  // --strict does not hide it.
  const bool judged = file.readErrno == 0 && !file.shrank;
  if (judged) result.verdict = verdict;
  info.looksLikeDocument = verdict.looksLikeDocument;
  info.notADocumentReason = verdict.reason;
  if (judged && !verdict.looksLikeDocument) {
    const std::string message = "does not look like a Mass 11 document (" + verdict.reason + ")";
    if (options.strict) {
      addError(result, input, input, message, Problem::NotADocument);
      return;
    }
    addWarning(result, input, message, message,
               file.size < m11_format::kHeaderSize ? Problem::ShortFile : Problem::NotADocument);
  }
  out.append(heading);
  result.shown = true;
  std::string error;
  std::optional<CutOff> cutOff;
  if (!decodeInto(filter, options, file, info, out, watcher, cutOff, error)) {
    addError(result, input, input, error, Problem::Conversion);
  }
  // A damaged document, not a foreign file: converted, with --strict too.
  if (cutOff) {
    addWarning(result, input, cutOffMessage(*cutOff), cutOffMessage(*cutOff), Problem::CutOff);
  }
  if (!file.spoolError.empty()) {
    addError(result, input, input, "read only in part: " + file.spoolError, Problem::ReadError);
  }
  if (file.shrank) {
    addError(result, input, input,
             "read only in part: the file ended before its size of " + std::to_string(file.size) +
                 " bytes (it changed while it was read)",
             Problem::ReadError);
  }
  if (file.truncated) {
    const std::string truncated =
        "only the first 4 GiB were read (the most a document can address); the rest was not";
    addWarning(result, input, "warning: " + truncated, truncated, Problem::Truncated);
  }
  if (file.readErrno != 0) {
    addError(result, input, input, std::string("read error: ") + errorText(file.readErrno),
             Problem::ReadError);
  }
  if (!out.flush()) {
    addError(result, input, outputName, errorText(out.writeErrno()), Problem::WriteError);
  }
}

const std::string *writeFailure(const ConversionResult &result) {
  for (size_t i = 0; i < result.errorProblems.size() && i < result.errors.size(); ++i) {
    if (result.errorProblems[i] == Problem::WriteError) return &result.errors[i];
  }
  return nullptr;
}

void addWarning(ConversionResult &result, const std::string &input, const std::string &message,
                const std::string &text, Problem problem) {
  result.messages += diagnostic(input, message);
  result.warnings.push_back(text);
  result.warningProblems.push_back(problem);
}

void addError(ConversionResult &result, const std::string &input, const std::string &subject,
              const std::string &reason, Problem problem) {
  result.ok = false;
  result.messages += diagnostic(subject, reason);
  result.errors.push_back(subject == input ? reason : displayName(subject) + ": " + reason);
  result.errorProblems.push_back(problem);
}

}  // namespace m11view
