// --format=plain: the document's text in UTF-8 for search and indexing, one
// line per paragraph, tabs as tab characters, embedded commands left out.
#pragma once

#include <string_view>

#include "document_handler.h"
#include "output_buffer.h"

namespace m11view {

class PlainFormat final : public DocumentHandler {
 public:
  explicit PlainFormat(OutputBuffer &out) : out_(out) {}

  void endDocument(const DocumentEnd &) override { out_.flushIfFull(); }
  void beginParagraph(const ParagraphFormat &) override {}
  void endParagraph(bool ended) override;
  void text(std::string_view utf8, uint16_t attributes) override;
  void special(Special kind, int32_t code, uint16_t attributes) override;
  void beginSubdocument(int32_t kind, int32_t variant) override;
  void endSubdocument() override;

 private:
  void separateFromParagraph();
  void putPendingSeparator(bool nextIsSpace);

  OutputBuffer &out_;
  bool paragraphHasText_ = false;
  bool separatorPending_ = false;  // a subdocument began or ended mid-paragraph
};

}  // namespace m11view
