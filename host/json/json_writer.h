// --format=json: JSON Lines for pipelines. One JSON object per line: a
// document record, one record per paragraph with its format and its
// content in document order, and a summary with counts. doc/json-lines.md
// describes every record and key.
//
// Memory stays bounded whatever the document: a paragraph is written as it
// arrives, and one that grows past kJsonSplitSize goes on in further
// records of the same index ("continued"), so every line stays under
// 64 KiB, the line limit of common line readers.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "document_handler.h"
#include "output_buffer.h"

namespace m11view {

// A paragraph record that has reached this size is closed before its next
// item. Items are small (a text run is cut to fit), so no line goes much
// past it.
inline constexpr size_t kJsonSplitSize = 48 * 1024;

std::unique_ptr<DocumentHandler> makeJsonWriter(OutputBuffer &out);

}  // namespace m11view
