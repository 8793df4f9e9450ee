// Chooses the view of a conversion. Every view but the trace reads the
// document's events (document_handler.h); the trace shows the filter's
// calls themselves and is made by the conversion directly.
#pragma once

#include <memory>
#include <string>

#include "options.h"
#include "document_handler.h"
#include "output_buffer.h"

namespace m11view {

// `title` names the document (its base name) where a view shows one.
std::unique_ptr<DocumentHandler> makeView(const Options &options, OutputBuffer &out,
                                          const std::string &title);

}  // namespace m11view
