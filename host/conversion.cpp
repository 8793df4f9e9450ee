#include "conversion.h"

#include <cstring>
#include <vector>

#include "block_file.h"
#include "error_text.h"
#include "format_check.h"
#include "formats.h"
#include "m11_header.h"
#include "odt_limits.h"
#include "output_buffer.h"
#include "document_reader.h"
#include "stream_driver.h"
#include "trace_format.h"

namespace m11view {

std::string diagnostic(const std::string &subject, const std::string &reason) {
  return "m11view: " + subject + ": " + reason + "\n";
}

namespace {

// The verdict on the header and the first 64 KB, read ahead before any
// output, so that it works on pipes too.
FormatVerdict judgeFormat(HostBlockFile &file) {
  const uint64_t seen = readAhead(file, kFormatCheckBytes);
  std::vector<uint8_t> head(seen);
  const uint64_t got = peek(file, 0, head.data(), seen);
  return checkFormat(head.data(), got, file.size);
}

// Decodes `file` into the chosen view. False with `error` set when the
// filter could not be set up or the view could not make its output.
bool decodeInto(const FilterLibrary &filter, const Options &options, HostBlockFile &file,
                const DocumentInfo &info, OutputBuffer &out, std::string &error) {
  if (options.format == Format::Trace) {
    TraceFormat trace(out, options.answers);
    return driveStream(filter, file, trace, error);
  }
  const auto view = makeView(options, out, info.title);
  if (!readDocument(filter, file, info, *view, error)) return false;
  error = view->failure();
  return error.empty();
}

}  // namespace

ConversionResult convertToFd(const FilterLibrary &filter, const Options &options,
                             const std::string &input, const std::string &title, int fd,
                             const std::string &outputName) {
  ConversionResult result;
  HostBlockFile file;
  std::string error;
  if (!openBlockFile(input, file, error)) {
    result.ok = false;
    result.messages = diagnostic(input, error);
    return result;
  }
  // The ODT writer holds the whole document in memory: a document over
  // the limit is refused before any of it is decoded.
  if (options.format == Format::Odt) {
    // A stream is read ahead just past the limit to tell whether it is over.
    readAhead(file, options.maxOdtBytes + 1);
    const std::string refusal = odtSizeRefusal(file.size, file.ended, options.maxOdtBytes);
    if (!refusal.empty()) {
      closeBlockFile(file);
      return {false, diagnostic(input, refusal)};
    }
  }
  DocumentInfo info;
  info.title = title;
  const FormatVerdict verdict = judgeFormat(file);
  info.looksLikeDocument = verdict.looksLikeDocument;
  info.notADocumentReason = verdict.reason;
  if (!verdict.looksLikeDocument) {
    const std::string message = "does not look like a Mass 11 document (" + verdict.reason + ")";
    if (options.strict) {
      closeBlockFile(file);
      return {false, diagnostic(input, message)};
    }
    // A short file keeps the warning it always had.
    result.messages = diagnostic(input, file.size < kHeaderSize
                                            ? "warning: only " + std::to_string(file.size) +
                                                  " bytes, shorter than the " +
                                                  std::to_string(kHeaderSize) + "-byte header"
                                            : message);
  }
  OutputBuffer out(fd);
  if (!decodeInto(filter, options, file, info, out, error)) {
    result.ok = false;
    result.messages += diagnostic(input, error);
  }
  if (!file.spoolError.empty()) {
    result.ok = false;
    result.messages += diagnostic(input, "read only in part: " + file.spoolError);
  }
  if (file.truncated) {
    result.messages += diagnostic(input, "warning: only the first 4 GiB were read (the most a "
                                         "document can address); the rest was not");
  }
  if (file.readErrno != 0) {
    result.ok = false;
    result.messages += diagnostic(input, std::string("read error: ") + errorText(file.readErrno));
  }
  closeBlockFile(file);
  if (!out.flush()) {
    result.ok = false;
    result.messages += diagnostic(outputName, errorText(out.writeErrno()));
  }
  return result;
}

}  // namespace m11view
