// --format=plain: the document's text in UTF-8 for search and indexing, one
// line per paragraph, tabs as tab characters, embedded commands and fields
// left out without leaving a gap, comments on lines of their own that
// begin "[Comment] ". Its words are those of the page: where the page
// starts a new line inside a paragraph (a subdocument, a change of layout)
// a space keeps them apart.
#pragma once

#include <string_view>

#include "document_handler.h"
#include "output_buffer.h"

namespace m11view {

class PlainWriter final : public DocumentHandler {
 public:
  explicit PlainWriter(OutputBuffer &out) : out_(out) {}

  void endDocument(const DocumentEnd &) override { out_.flushIfFull(); }
  void beginParagraph(const ParagraphFormat &) override { paragraphHasOutput_ = false; }
  void changeFormat(const ParagraphFormat &format) override;
  void endParagraph(bool ended) override;
  void text(std::string_view utf8, uint16_t attributes) override;
  void special(Special kind, int32_t code, uint16_t attributes) override;
  void command(std::string_view, int32_t, uint16_t) override { leftOut_ = true; }
  void beginSubdocument(int32_t kind, int32_t variant) override;
  void endSubdocument() override;

 private:
  void put(std::string_view bytes);
  void put(char c) { put(std::string_view(&c, 1)); }
  void beforeText(std::string_view next);
  void newLine();
  bool lastIsSpace() const;

  OutputBuffer &out_;
  bool atLineStart_ = true;
  bool paragraphHasOutput_ = false;
  bool separatorPending_ = false;  // a subdocument or a layout began or ended mid-line
  bool leftOut_ = false;           // a field or command was left out just before
  bool inComment_ = false;
  bool commentMarkPending_ = false;
};

}  // namespace m11view
