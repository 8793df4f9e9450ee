// Chooses the output format of a conversion.
#pragma once

#include <memory>
#include <string>

#include "cli_options.h"
#include "document_sink.h"
#include "output_buffer.h"

namespace m11view {

// `title` names the document (its base name) where a format shows one.
std::unique_ptr<DocumentSink> makeFormat(const Options &options, OutputBuffer &out,
                                         const std::string &title);

}  // namespace m11view
