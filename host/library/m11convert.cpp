// The C interface of the conversion library: each entry point checks its
// arguments, runs m11view's own conversion on the document, and turns what
// happened into codes and messages. No exception leaves it.
#include "m11convert.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "conversion.h"
#include "conversion_options.h"
#include "display_name.h"
#include "counting_watcher.h"
#include "document.h"
#include "error_text.h"
#include "filter_location.h"
#include "input_digest.h"
#include "output_kinds.h"
#include "output_names.h"
#include "outputs.h"
#include "report.h"
#include "sized_struct.h"
#include "temporary_files.h"

using m11convert::ConversionSettings;
using m11convert::Report;

namespace {

// A regular file's size even where only its first 4 GiB are read; of a
// stream, what arrived.
uint64_t inputSizeOf(const m11view::HostBlockFile &file) { return std::max(file.size, file.fileSize); }

// Runs `body` (which fills `report` and returns nothing), then hands the
// report to the caller. Memory running out, or any other exception, ends
// the call with its code instead of leaving the library.
template <typename Body>
m11_code guarded(m11_result *result, Body body) {
  try {
    Report report;
    body(report);
    m11convert::fillResult(report, result);
    return report.status();
  } catch (const std::bad_alloc &) {
    m11convert::fillStatusOnly(M11_ERROR_NO_MEMORY, result);
    return M11_ERROR_NO_MEMORY;
  } catch (...) {
    m11convert::fillStatusOnly(M11_ERROR_INTERNAL, result);
    return M11_ERROR_INTERNAL;
  }
}

std::string filterPathOf(const m11_open_options *caller) {
  m11_open_options o;
  m11_open_options_init(&o);
  if (caller != nullptr) m11convert::takeField(caller, o, &m11_open_options::filter_path);
  return o.filter_path != nullptr ? o.filter_path : "";
}

// Loads the filter, lets `openInput` open the input into the document, and
// judges its format.
template <typename OpenInput>
m11_code openDocument(const m11_open_options *options, m11_document **out, m11_result *result,
                      OpenInput openInput) {
  if (out != nullptr) *out = nullptr;
  return guarded(result, [&](Report &report) {
    if (out == nullptr || (options != nullptr && !m11convert::sizeIsValid(options))) {
      report.error(M11_ERROR_ARGUMENT,
                   out == nullptr ? "no place for the document"
                                  : "the open options' struct_size is smaller than the field itself");
      return;
    }
    auto document = std::make_unique<m11_document>();
    std::string error;
    if (!m11convert::loadFilter(filterPathOf(options), document->filter, error)) {
      report.error(M11_ERROR_FILTER, error);
      return;
    }
    if (!openInput(*document, report)) return;
    document->verdict = m11view::judgeFormat(document->file);
    report.looksLikeDocument = document->verdict.looksLikeDocument ? 1 : 0;
    report.bytesRead = document->file.size;
    report.inputSize = inputSizeOf(document->file);
    *out = document.release();
  });
}

// Converts the document with the caller's options. `write` makes the
// output and calls the conversion it is given with it and the output's
// name for messages; the conversion reports what happened and returns
// whether it went well, for `write` to report what happens to the output
// after it. `write` gets the name the caller gives the output too ("" for
// none), for its own messages about the output.
template <typename Write>
void convertDocument(m11_document *document, const m11_options *options, Report &report,
                     Write write) {
  ConversionSettings settings;
  m11_code code = M11_OK;
  std::string error;
  if (document == nullptr) {
    report.error(M11_ERROR_ARGUMENT, "no document");
    return;
  }
  report.subject = document->input;
  if (!m11convert::readConversionOptions(options, settings, code, error)) {
    report.error(code, error);
    return;
  }
  const std::string &title = settings.title.empty() ? document->title : settings.title;
  m11view::HostBlockFile &file = document->file;
  file.position = 0;  // every conversion reads from the start
  m11convert::CountingWatcher watcher;
  // The trace reads no events, so there is nothing to count.
  const bool counting =
      settings.count && m11view::outputKind(settings.options.output).makeWriter != nullptr;
  write([&](m11view::OutputBuffer &out, const std::string &outputName) {
    m11view::ConversionResult converted;
    m11view::convertOpened(document->filter, settings.options, document->input, title, file, out,
                           settings.outputName.empty() ? outputName : settings.outputName,
                           settings.heading, converted, counting ? &watcher : nullptr);
    report.add(converted);
    report.documentWritten = converted.shown;
    report.counted = counting && converted.shown;
    if (report.counted) report.counts = watcher.statistics();
    return converted.ok;
  }, settings.outputName);
  report.bytesRead = file.size;
  report.inputSize = inputSizeOf(file);
  // The digest of part of the input is not the input's digest.
  if (settings.digest && !m11view::readInPart(file)) {
    report.sha256 = m11view::digestOfInput(file).value_or(std::string());
  }
}

// A message about the output, as m11view words one: the output called by
// the caller's name for it when there is one, else by its own.
std::string outputFailure(const std::string &callerName, const std::string &ownName, int error) {
  const std::string &name = callerName.empty() ? ownName : callerName;
  return m11view::displayName(name) + ": " + m11view::errorText(error);
}

}  // namespace

extern "C" {

M11_API const char *m11_version(void) { return M11CONVERT_VERSION; }

M11_API int m11_interface_version(void) { return M11_INTERFACE_VERSION; }

M11_API const char *m11_code_description(m11_code code) {
  switch (code) {
    case M11_OK: return "success";
    case M11_ERROR_ARGUMENT: return "an argument was missing or out of range";
    case M11_ERROR_NO_MEMORY: return "memory ran out";
    case M11_ERROR_FILTER: return "the filter library could not be loaded";
    case M11_ERROR_OPEN: return "the input could not be opened";
    case M11_ERROR_READ: return "the input could not be read to its end";
    case M11_ERROR_NOT_A_DOCUMENT: return "the input does not look like a Mass 11 document";
    case M11_ERROR_TOO_LARGE: return "the document is too large for ODT";
    case M11_ERROR_WRITE: return "the output could not be written";
    case M11_ERROR_CONVERSION: return "the output could not be made";
    case M11_ERROR_UNSUPPORTED: return "this version does not make that output";
    case M11_ERROR_INTERNAL: return "a fault inside the library";
    case M11_ERROR_OTHER: return "an error";
    case M11_WARNING_NOT_A_DOCUMENT: return "the input does not look like a Mass 11 document";
    case M11_WARNING_SHORT_FILE: return "the input is shorter than a document's header";
    case M11_WARNING_TRUNCATED: return "only the first 4 GiB of the input were read";
    case M11_WARNING_CUT_OFF: return "the document is cut off; what is there was converted";
    case M11_WARNING_OTHER: return "a warning";
  }
  return "unknown code";
}

M11_API void m11_result_release(m11_result *result) {
  if (result == nullptr || !m11convert::sizeIsValid(result)) return;
  const bool holdsMessages = m11convert::fieldFits(result->struct_size, &m11_result::messages);
  if (!holdsMessages) return;
  std::free(const_cast<m11_message *>(result->messages));
  result->messages = nullptr;
  if (m11convert::fieldFits(result->struct_size, &m11_result::message_count)) {
    result->message_count = 0;
  }
  // The diagnostics lived in the messages' block.
  if (m11convert::fieldFits(result->struct_size, &m11_result::diagnostics)) {
    result->diagnostics = nullptr;
  }
}

M11_API m11_code m11_check_options(const m11_options *options, m11_result *result) {
  return guarded(result, [&](Report &report) {
    ConversionSettings settings;
    m11_code code = M11_OK;
    std::string error;
    if (!m11convert::readConversionOptions(options, settings, code, error)) {
      report.error(code, error);
    }
  });
}

M11_API m11_code m11_describe_output(m11_output output, m11_output_info *info) {
  m11view::Output converted{};
  if (info == nullptr || !m11convert::sizeIsValid(info) || !m11convert::outputOf(output, converted)) {
    return M11_ERROR_ARGUMENT;
  }
  const m11view::OutputKind &kind = m11view::outputKind(converted);
  m11_output_info described;
  m11_output_info_init(&described);
  // The descriptors' names are literals, so their views end in a NUL.
  described.name = kind.name.data();
  described.extension = kind.extension;
  described.one_document_file = kind.oneDocumentFile.empty() ? nullptr : kind.oneDocumentFile.data();
  described.names_its_documents = kind.namesItsDocuments ? 1 : 0;
  described.binary = kind.binary ? 1 : 0;
  described.holds_document = kind.holdsDocument ? 1 : 0;
  described.stamps_local_time = kind.stampsLocalTime ? 1 : 0;
  described.takes_answers = kind.makeWriter == nullptr ? 1 : 0;
  const auto put = [&](auto member) { m11convert::putField(described, info, member); };
  put(&m11_output_info::name);
  put(&m11_output_info::extension);
  put(&m11_output_info::one_document_file);
  put(&m11_output_info::names_its_documents);
  put(&m11_output_info::binary);
  put(&m11_output_info::holds_document);
  put(&m11_output_info::stamps_local_time);
  put(&m11_output_info::takes_answers);
  return M11_OK;
}

M11_API m11_code m11_output_named(const char *name, m11_output *output) {
  if (name == nullptr || output == nullptr) return M11_ERROR_ARGUMENT;
  const m11view::OutputKind *kind = m11view::outputKindNamed(name);
  if (kind == nullptr) return M11_ERROR_ARGUMENT;
  *output = static_cast<m11_output>(kind->output);
  return M11_OK;
}

M11_API m11_code m11_open_path(const char *path, const m11_open_options *options,
                               m11_document **document, m11_result *result) {
  return openDocument(options, document, result, [&](m11_document &d, Report &report) {
    std::string error;
    if (path == nullptr || *path == '\0') {
      report.error(M11_ERROR_ARGUMENT, "no path");
      return false;
    }
    d.input = path;
    report.subject = path;
    d.title = m11view::titleFor(path);
    // "-" is a file of that name here, not standard input.
    const std::string file = d.input == "-" ? "./-" : d.input;
    if (!m11view::openBlockFile(file, d.file, error)) {
      report.error(M11_ERROR_OPEN, error);
      return false;
    }
    return true;
  });
}

M11_API m11_code m11_open_fd(int fd, const m11_open_options *options, m11_document **document,
                             m11_result *result) {
  return openDocument(options, document, result, [&](m11_document &d, Report &report) {
    std::string error;
    if (fd < 0) {
      report.error(M11_ERROR_ARGUMENT, "a negative file descriptor");
      return false;
    }
    report.subject = d.input;
    if (!m11view::openBlockFileOnDescriptor(fd, d.file, error)) {
      report.error(M11_ERROR_OPEN, error);
      return false;
    }
    return true;
  });
}

M11_API m11_code m11_open_memory(const void *data, size_t size, const m11_open_options *options,
                                 m11_document **document, m11_result *result) {
  return openDocument(options, document, result, [&](m11_document &d, Report &report) {
    if (data == nullptr && size != 0) {
      report.error(M11_ERROR_ARGUMENT, "no data");
      return false;
    }
    static const uint8_t kNothing = 0;
    const auto *bytes = data != nullptr ? static_cast<const uint8_t *>(data) : &kNothing;
    m11view::openBlockFileInMemory(bytes, size, d.file);
    return true;
  });
}

M11_API void m11_close(m11_document *document) { delete document; }

M11_API int m11_looks_like_document(const m11_document *document, const char **reason) {
  if (document == nullptr) return -1;
  if (reason != nullptr) *reason = document->verdict.reason.c_str();
  return document->verdict.looksLikeDocument ? 1 : 0;
}

M11_API m11_code m11_convert_to_callback(m11_document *document, const m11_options *options,
                                         m11_write_fn write, void *user, m11_result *result) {
  return guarded(result, [&](Report &report) {
    if (write == nullptr) return report.error(M11_ERROR_ARGUMENT, "no write callback");
    convertDocument(document, options, report, [&](auto convert, const std::string &) {
      m11convert::CallbackSink sink(write, user);
      m11view::OutputBuffer out(sink.sink());
      convert(out, "the write callback");
    });
  });
}

M11_API m11_code m11_convert_to_fd(m11_document *document, const m11_options *options, int fd,
                                   m11_result *result) {
  return guarded(result, [&](Report &report) {
    if (fd < 0) return report.error(M11_ERROR_ARGUMENT, "a negative file descriptor");
    convertDocument(document, options, report, [&](auto convert, const std::string &) {
      m11view::OutputBuffer out(fd);
      convert(out, "file descriptor " + std::to_string(fd));
    });
  });
}

M11_API m11_code m11_convert_to_path(m11_document *document, const m11_options *options,
                                     const char *path, m11_result *result) {
  return guarded(result, [&](Report &report) {
    if (path == nullptr || *path == '\0') return report.error(M11_ERROR_ARGUMENT, "no path");
    const std::string target = path;
    convertDocument(document, options, report, [&](auto convert, const std::string &name) {
      // The file is made in the directory of its name and renamed into
      // place only once whole; until then it is removed on failure.
      m11view::TemporaryFile temp;
      int failure = 0;
      if (!temp.create(m11view::directoryOf(target), m11convert::newFileMode(), failure)) {
        report.error(M11_ERROR_WRITE, outputFailure(name, target, failure));
        return;
      }
      bool converted = false;
      {
        m11view::OutputBuffer out(temp.fd());
        converted = convert(out, target);
      }
      if (converted && !temp.commit(target, failure)) {
        report.error(M11_ERROR_WRITE, outputFailure(name, target, failure));
        converted = false;
      }
      // A file that was not put in place holds no document: the
      // temporary one is gone.
      if (!converted) report.documentWritten = false;
    });
  });
}

M11_API m11_code m11_json_records(m11_document *document, const m11_options *options,
                                  m11_record_fn record, void *user, m11_result *result) {
  return guarded(result, [&](Report &report) {
    if (record == nullptr) return report.error(M11_ERROR_ARGUMENT, "no record callback");
    if (options != nullptr && !m11convert::sizeIsValid(options)) {
      return report.error(M11_ERROR_ARGUMENT, "the options' struct_size is smaller than the field itself");
    }
    // Only what bears on JSON Lines is taken; the output is theirs, and a
    // heading would be a record that is no JSON.
    m11_options json;
    m11_options_init(&json);
    if (options != nullptr) {
      m11convert::takeField(options, json, &m11_options::strict);
      m11convert::takeField(options, json, &m11_options::title);
      m11convert::takeField(options, json, &m11_options::count);
      m11convert::takeField(options, json, &m11_options::output_name);
      m11convert::takeField(options, json, &m11_options::digest);
    }
    json.output = M11_OUTPUT_JSON;
    convertDocument(document, &json, report, [&](auto convert, const std::string &name) {
      m11convert::RecordSink sink(record, user);
      bool converted = false;
      {
        m11view::OutputBuffer out(sink.sink());
        converted = convert(out, "the record callback");
      }
      if (converted) {
        if (const int failure = sink.finish(); failure != 0) {
          report.error(M11_ERROR_WRITE, outputFailure(name, "the record callback", failure));
        }
      }
    });
  });
}

}  // extern "C"
