// --format=odt: an OpenDocument text package, to open and edit in an
// office suite. The document is gathered as its events come and handed to
// the generator at its end; the package is built in memory and goes out
// through the output buffer in one piece.
#pragma once

#include <memory>
#include <string>

#include "document_handler.h"
#include "output_buffer.h"
#include "paper.h"

namespace m11view {

// The title comes with the document's events; `paper` is the page size.
std::unique_ptr<DocumentHandler> makeOdtWriter(OutputBuffer &out, const Paper &paper);

}  // namespace m11view
