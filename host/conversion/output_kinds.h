// The outputs of a conversion, one descriptor each: everything the
// conversion, a batch and the conversion library need to know of an
// output is said here, once, so that no other file asks which output it
// is. Every output but the trace is a writer of the document's events
// (document_handler.h); the trace shows the filter's calls themselves and
// is driven by the conversion directly.
#pragma once

#include <memory>
#include <string_view>

#include "document_handler.h"
#include "options.h"
#include "output_buffer.h"

namespace m11view {

struct OutputKind {
  Output output;
  std::string_view name;       // as --format names it
  const char *extension;       // of its files in a directory: txt, html, odt...
  // What one file of this output is, when it holds one document and two in
  // a row on standard output would be neither ("an HTML page"); empty where
  // documents may follow one another.
  std::string_view oneDocumentFile;
  // Each document's first record names its file, so several documents on
  // standard output need no name line between them.
  bool namesItsDocuments;
  // Binary: never written to a terminal.
  bool binary;
  // The writer holds the whole document in memory before it writes it
  // (between 3.5 and 55 bytes for each byte of the document, doc/formats.md):
  // --max-odt-size bounds the document, and a batch's memory budget the
  // documents held at once.
  bool holdsDocument;
  // Its file stamps entries with the local time (the zip package), which
  // m11view sets to UTC so that the same document makes the same bytes.
  bool stampsLocalTime;
  // The writer of the document's events, made with the settings it takes
  // from `options`; null for the trace, which reads no events and takes
  // the answers to the filter's breaks instead.
  std::unique_ptr<DocumentHandler> (*makeWriter)(const Options &options, OutputBuffer &out);
};

// The descriptor of `output`.
const OutputKind &outputKind(Output output);

// The output that --format=`name` names, or null.
const OutputKind *outputKindNamed(std::string_view name);

}  // namespace m11view
