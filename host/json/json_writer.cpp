#include "json_writer.h"

#include "json_line_writer.h"
#include "json_records.h"
#include "json_statistics.h"
#include "json_text.h"

namespace m11view {
namespace {

struct OpenSubdocument {
  bool open = false;
  int32_t kind = 0, variant = 0;
};

// Writes each paragraph record as its events arrive: the record is opened
// at beginParagraph and its content items follow into the output buffer,
// which is only flushed between records, so a record is never cut.
class JsonWriter final : public DocumentHandler {
 public:
  explicit JsonWriter(OutputBuffer &out) : out_(out), writer_(out.text()) {}

  void beginDocument(const DocumentInfo &info) override;
  void endDocument(const DocumentEnd &end) override;
  void beginParagraph(const ParagraphFormat &format) override;
  void changeFormat(const ParagraphFormat &format) override;
  void endParagraph(bool ended) override;
  void text(std::string_view utf8, uint16_t attributes) override;
  void special(Special kind, int32_t code, uint16_t attributes) override;
  void command(std::string_view utf8, int32_t charClass, uint16_t attributes) override;
  void beginSubdocument(int32_t kind, int32_t variant) override;
  void endSubdocument() override;

 private:
  // One record of the paragraph: the first, or one that continues it.
  void openRecord(bool continued);
  void closeRecord(bool ended);
  // Before every content item: a full record is closed and the paragraph
  // goes on in the next.
  void makeRoomForItem();
  // Text and command text, cut where a record fills up. `rest` writes the
  // members after the string.
  template <typename Rest>
  void writeStringItems(std::string_view key, std::string_view utf8, const Rest &rest);

  OutputBuffer &out_;
  JsonLineWriter writer_;
  StatisticsCounter counter_;
  uint64_t paragraphIndex_ = 0;
  size_t itemsInRecord_ = 0;
  // As they stand now, for the head of a continuing record.
  ParagraphFormat format_;
  OpenSubdocument subdocument_;
};

void JsonWriter::beginDocument(const DocumentInfo &info) {
  writeDocumentRecord(writer_, info);
  out_.flushIfFull();
}

void JsonWriter::endDocument(const DocumentEnd &end) {
  writeSummaryRecord(writer_, end, counter_.statistics());
  out_.flushIfFull();
}

// ---- Paragraph records ------------------------------------------------------

void JsonWriter::openRecord(bool continued) {
  JsonLineWriter &w = writer_;
  w.beginRecord();
  w.member("type", "paragraph");
  w.memberCount("index", paragraphIndex_);
  w.memberBool("continued", continued);
  w.key("subdocument");
  if (subdocument_.open) {
    w.beginObject();
    w.member("kind", subdocumentClass(subdocument_.kind));
    w.key("number");
    writeSubdocumentNumber(w, subdocument_.variant);
    w.endObject();
  } else {
    w.null();
  }
  w.key("format");
  writeFormat(w, format_);
  w.key("content");
  w.beginArray();
  itemsInRecord_ = 0;
}

void JsonWriter::closeRecord(bool ended) {
  writer_.endArray();
  writer_.memberBool("ended", ended);
  writer_.endRecord();
  out_.flushIfFull();
}

// At least one item goes into every record, so the paragraph moves on
// however large the head of the record is.
void JsonWriter::makeRoomForItem() {
  if (itemsInRecord_ > 0 && writer_.recordSize() >= kJsonSplitSize) {
    closeRecord(false);
    openRecord(true);
  }
  ++itemsInRecord_;
}

void JsonWriter::beginParagraph(const ParagraphFormat &format) {
  format_ = format;
  openRecord(false);
}

void JsonWriter::endParagraph(bool ended) {
  closeRecord(ended);
  counter_.endParagraph();
  ++paragraphIndex_;
}

// The page starts a new line here: the text on either side is two words.
void JsonWriter::changeFormat(const ParagraphFormat &format) {
  counter_.separateWords();
  makeRoomForItem();
  writer_.beginObject();
  writer_.key("format");
  writeFormat(writer_, format);
  writer_.endObject();
  format_ = format;
}

// ---- Content items ----------------------------------------------------------

template <typename Rest>
void JsonWriter::writeStringItems(std::string_view key, std::string_view utf8, const Rest &rest) {
  while (!utf8.empty()) {
    makeRoomForItem();
    const size_t used = writer_.recordSize();
    const size_t room = used < kJsonSplitSize ? kJsonSplitSize - used : 0;
    const size_t take = prefixFitting(utf8, room);
    writer_.beginObject();
    writer_.member(key, utf8.substr(0, take));
    rest();
    writer_.endObject();
    utf8.remove_prefix(take);
  }
}

void JsonWriter::text(std::string_view utf8, uint16_t attributes) {
  counter_.text(utf8, attributes);
  writeStringItems("text", utf8, [&] { writeAttributes(writer_, attributes); });
}

// Command text is never text: it goes under "command" with its class,
// whatever the class, so that a reader of "text" gets only the document's
// words. The document reader already passes literal characters as text.
void JsonWriter::command(std::string_view utf8, int32_t charClass, uint16_t attributes) {
  writeStringItems("command", utf8, [&] {
    writer_.member("class", charClass);
    writeAttributes(writer_, attributes);
  });
}

void JsonWriter::special(Special kind, int32_t code, uint16_t attributes) {
  counter_.special(kind);
  makeRoomForItem();
  writer_.beginObject();
  writer_.member("special", specialName(kind));
  if (kind == Special::Unknown) writer_.member("code", code);
  writeAttributes(writer_, attributes);
  writer_.endObject();
}

void JsonWriter::beginSubdocument(int32_t kind, int32_t variant) {
  counter_.beginSubdocument(kind);
  makeRoomForItem();
  writer_.beginObject();
  writer_.member("begin_subdocument", subdocumentClass(kind));
  writer_.key("number");
  writeSubdocumentNumber(writer_, variant);
  writer_.endObject();
  subdocument_ = {true, kind, variant};
}

void JsonWriter::endSubdocument() {
  counter_.separateWords();
  makeRoomForItem();
  writer_.beginObject();
  writer_.member("end_subdocument", subdocumentClass(subdocument_.kind));
  writer_.endObject();
  subdocument_.open = false;
}

}  // namespace

std::unique_ptr<DocumentHandler> makeJsonWriter(OutputBuffer &out) {
  return std::make_unique<JsonWriter>(out);
}

}  // namespace m11view
