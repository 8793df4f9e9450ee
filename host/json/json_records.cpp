/*
 * Writes the parts of the JSON view that are more than a single value, all through the caller's
 * JsonLineWriter and with no state kept here. The document and summary writers open and close a
 * record of their own, so no other record may be open when they run. The rest write into a record
 * that the caller has begun: the format and the subdocument number are one value each and need a
 * key or an array before them, while the attributes are members and need an open object.
 */
#include "json_records.h"

#include <charconv>

#include "m11_format.h"

namespace m11view {
namespace {

constexpr auto kTwipsPerColumn = static_cast<int32_t>(m11_format::kTwipsPerColumn);

// Without a default, a value outside the enumeration also ends as "left".
std::string_view alignmentName(Alignment alignment) {
  switch (alignment) {
    case Alignment::Centre: return "centre";
    case Alignment::Justify: return "justify";
    case Alignment::Left: break;
  }
  return "left";
}

std::string_view tabKindName(TabKind kind) {
  switch (kind) {
    case TabKind::Right: return "right";
    case TabKind::Centre: return "centre";
    case TabKind::Decimal: return "decimal";
    case TabKind::Left: break;
  }
  return "left";
}

void writeTabStop(JsonLineWriter &w, const TabStopFormat &stop) {
  w.beginObject();
  w.member("kind", tabKindName(stop.kind));
  w.member("position", stop.position);
  w.key("leader");
  w.character(stop.leader);
  // Only decimal stops have this member; a character of 0 is written as null, so it can't be taken
  // for a real one.
  if (stop.kind == TabKind::Decimal) {
    w.key("decimal_char");
    if (stop.decimalChar != 0) w.character(stop.decimalChar);
    else w.null();
  }
  w.endObject();
}

// The key is written either way, so a reader can tell an unknown value (null) from a real 0.
void memberOrNull(JsonLineWriter &w, std::string_view key, bool known, int64_t value) {
  w.key(key);
  if (known) {
    w.number(value);
  } else {
    w.null();
  }
}

}  // namespace

std::string_view specialName(Special kind) {
  switch (kind) {
    case Special::Tab: return "tab";
    case Special::PageNumber: return "page_number";
    case Special::PageBreak: return "page_break";
    case Special::NonBreakingSpace: return "nbsp";
    case Special::SoftHyphen: return "soft_hyphen";
    case Special::Date: return "date";
    case Special::Unknown: break;
  }
  return "unknown";
}

void writeDocumentRecord(JsonLineWriter &w, const DocumentInfo &info) {
  w.beginRecord();
  w.member("type", "document");
  w.member("schema", kJsonSchema);
  // The title comes from the command line and may be any bytes; the
  // writer repairs what is not UTF-8.
  w.member("file", info.title);
  // A file shorter than the header has no margin base.
  memberOrNull(w, "margin_column", info.hasHeader, info.marginBase / kTwipsPerColumn);
  // The exact base, since the division for margin_column drops the remainder: one twip short of
  // two columns gives column 1.
  memberOrNull(w, "margin_twips", info.hasHeader, info.marginBase);
  w.member("generator", "m11view " M11VIEW_VERSION);
  w.memberBool("looks_like_mass11", info.looksLikeDocument);
  w.key("format_warning");
  if (info.looksLikeDocument) {
    w.null();
  } else {
    w.string(info.notADocumentReason);
  }
  w.endRecord();
}

void writeSummaryRecord(JsonLineWriter &w, const DocumentEnd &end, const TextStatistics &counts) {
  w.beginRecord();
  w.member("type", "summary");
  w.memberCount("bytes_read", end.bytesRead);
  w.memberCount("paragraphs", counts.paragraphs);
  w.memberCount("words", counts.words);
  w.memberCount("characters", counts.characters);
  w.memberCount("non_ascii_characters", counts.nonAsciiCharacters);
  w.memberCount("graphics_characters", counts.graphicsCharacters);
  w.memberCount("page_breaks", counts.pageBreaks);
  w.key("subdocuments");
  w.beginObject();
  // Kinds count from 1 and the array from 0, so kind 4 reads entry 3. The keys come from
  // subdocumentClass, which also names the HTML classes: renaming one there changes this record.
  for (int32_t kind = 1; kind <= 4; ++kind) {
    w.memberCount(subdocumentClass(kind), counts.subdocuments[static_cast<size_t>(kind - 1)]);
  }
  w.endObject();
  w.key("truncated");
  if (end.cutOff) {
    w.beginObject();
    w.memberCount("at", end.cutOff->at);
    w.member("reason", end.cutOff->reason);
    w.endObject();
  } else {
    w.null();
  }
  w.endRecord();
}

void writeFormat(JsonLineWriter &w, const ParagraphFormat &format) {
  w.beginObject();
  w.member("alignment", alignmentName(format.alignment));
  w.member("margin_left", format.marginLeft);
  w.member("margin_right", format.marginRight);
  w.member("indent_first", format.indentFirst);
  w.member("indent_left", format.indentLeft);
  w.member("indent_right", format.indentRight);
  w.member("line_spacing", format.lineSpacing);
  w.key("tab_stops");
  w.beginArray();
  // Without tab stops this leaves an empty array, not null.
  for (const TabStopFormat &stop : format.tabStops) writeTabStop(w, stop);
  w.endArray();
  w.endObject();
}

void writeSubdocumentNumber(JsonLineWriter &w, int32_t variant) {
  // The number as the other views show it, written as a JSON number.
  const std::string_view shown = subdocumentNumber(variant);
  int number = 0;
  // from_chars reads leading digits and ignores what follows, so "12" gives 12; empty text, text
  // that starts with no number or one too large for an int gives null.
  if (std::from_chars(shown.data(), shown.data() + shown.size(), number).ec == std::errc{}) {
    w.number(number);
  } else {
    w.null();
  }
}

// Always in this order; only those that are on.
void writeAttributes(JsonLineWriter &w, uint16_t attributes) {
  // A missing member means off: bold with underline writes two members, and 0 writes none.
  if ((attributes & kBold) != 0) w.memberBool("bold", true);
  if ((attributes & kItalic) != 0) w.memberBool("italic", true);
  if ((attributes & kUnderline) != 0) w.memberBool("underline", true);
  if ((attributes & kStrikeThrough) != 0) w.memberBool("strike", true);
  if ((attributes & kGraphicsFont) != 0) w.memberBool("graphics", true);
}

}  // namespace m11view
