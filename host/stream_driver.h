// Drives the filter over one document as a viewer does: open the stream,
// announce the section, then read until the filter reports the end.
#pragma once

#include <string>

#include "block_file.h"
#include "document_sink.h"
#include "filter_library.h"

namespace m11view {

// Decodes the document in `file` into `sink` with a FilterProc of its own.
// Returns false with `error` set when the filter could not be set up (out
// of memory); the document itself never fails.
bool decodeDocument(const FilterLibrary &filter, HostBlockFile &file, DocumentSink &sink,
                    std::string &error);

}  // namespace m11view
