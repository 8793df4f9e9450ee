// --format=fodt: the flat OpenDocument text, one XML file (office:document)
// with the same styles, page styles, headers, footers, notes and content
// as the ODT package. It is text: it diffs and versions well, and goes to
// a terminal as any other text does. Like the package, it is gathered in
// memory and written in one piece at the document's end.
#pragma once

#include <memory>

#include "document_handler.h"
#include "output_buffer.h"
#include "paper.h"

namespace m11view {

// The title comes with the document's events; `paper` is the page size.
std::unique_ptr<DocumentHandler> makeFlatOdtWriter(OutputBuffer &out, const Paper &paper);

}  // namespace m11view
