// --format=json: JSON Lines.
#pragma once

#include <memory>
#include <string>

#include "document_handler.h"
#include "output_buffer.h"

namespace m11view {

std::unique_ptr<DocumentHandler> makeJsonFormat(OutputBuffer &out, const std::string &title);

}  // namespace m11view
