// Gathers the events of a document into an OdtDocument. The document's
// paragraphs do not map one to one onto those of an ODT: a subdocument
// takes the paragraphs between its beginning and its end, and the text
// after its end goes on with the body paragraph in which it began; a
// layout change, a page break or the edge of a header or footer inside a
// paragraph starts a new one, as it starts a new line on the page. A
// subdocument has no pages: a page break in it is a line break.
#pragma once

#include <cstdint>
#include <string_view>

#include "document_handler.h"
#include "odt_model.h"

namespace m11view {

class OdtModelBuilder : public DocumentHandler {
 public:
  void beginDocument(const DocumentInfo &info) override;
  void endDocument(const DocumentEnd &end) override;
  void beginParagraph(const ParagraphFormat &format) override;
  void changeFormat(const ParagraphFormat &format) override;
  void endParagraph(bool ended) override;
  void text(std::string_view utf8, uint16_t attributes) override;
  void special(Special kind, int32_t code, uint16_t attributes) override;
  void beginSubdocument(int32_t kind, int32_t variant) override;
  void endSubdocument() override;

  const OdtDocument &document() const { return document_; }
  OdtDocument &document() { return document_; }

 private:
  // A paragraph of the ODT being filled: the body's or the open
  // subdocument's. `producedSomething`: the document's paragraph it stands
  // in has already given a paragraph or a mark (a subdocument's beginning
  // or end, a page break), so an empty rest of it is no empty line.
  // `continues`: an earlier part of that paragraph is already written, so
  // this part starts on a line of its own but no first line.
  // `lineBreakPending`: a page break in a subdocument, which becomes a
  // line break once text follows it in this paragraph.
  struct Open {
    OdtParagraph paragraph;
    bool producedSomething = false;
    bool continues = false;
    bool lineBreakPending = false;
  };

  bool inSubdocument() const { return subdocument_ >= 0; }
  Open &current() { return inSubdocument() ? subParagraph_ : bodyParagraph_; }
  uint32_t formatIndex(const ParagraphFormat &format);
  // Where a piece goes: the paragraph being filled, after the line break
  // that waits for it.
  std::vector<OdtPiece> &piecesToAddTo();
  void addPiece(OdtPiece piece);
  void addText(std::string_view utf8, uint16_t attributes);
  // Ends the ODT paragraph being filled and starts the next one of the
  // same document paragraph with `format`.
  void split(const ParagraphFormat &format);
  void pageBreak();
  void finish(Open &open);
  void useLatestFormat();

  OdtDocument document_;
  ParagraphFormat latestFormat_;
  Open bodyParagraph_;
  Open subParagraph_;
  int64_t subdocument_ = -1;  // index of the open subdocument, or -1
  bool pageBreakPending_ = false;
};

}  // namespace m11view
