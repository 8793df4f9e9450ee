// The pieces of the JSON Lines records that stand on their own: the
// document and summary records, a paragraph format, a subdocument and the
// names of the codes. doc/json-lines.md describes every key; the order of
// the keys is the order written here, and never changes.
#pragma once

#include <string_view>

#include "codes.h"
#include "document_handler.h"
#include "json_line_writer.h"
#include "json_statistics.h"
#include "paragraph_format.h"

namespace m11view {

// The version of the record layout; a change that could break a reader
// raises it.
inline constexpr int kJsonSchema = 1;

void writeDocumentRecord(JsonLineWriter &w, const DocumentInfo &info);
void writeSummaryRecord(JsonLineWriter &w, const DocumentEnd &end, const TextStatistics &counts);

// {"alignment":…,"margin_left":…,…,"tab_stops":[…]}
void writeFormat(JsonLineWriter &w, const ParagraphFormat &format);
// The number of a subdocument, or null for none.
void writeSubdocumentNumber(JsonLineWriter &w, int32_t variant);
// Attributes that are on, as "bold":true and so on.
void writeAttributes(JsonLineWriter &w, uint16_t attributes);

std::string_view specialName(Special kind);

}  // namespace m11view
