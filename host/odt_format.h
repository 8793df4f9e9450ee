// --format=odt: an OpenDocument text package.
#pragma once

#include <memory>
#include <string>

#include "document_handler.h"
#include "output_buffer.h"

namespace m11view {

std::unique_ptr<DocumentHandler> makeOdtFormat(OutputBuffer &out, const std::string &title);

}  // namespace m11view
