// The fixed-pitch page of the text and HTML views: the document's events
// gathered into runs of one format (segments), laid out by line_layout.h,
// with subdocument blocks and page breaks between them. The views implement
// the write functions.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "document_handler.h"
#include "line_layout.h"

namespace m11view {

class PageBuilder : public DocumentHandler {
 public:
  explicit PageBuilder(bool showCodes) : showCodes_(showCodes) {}

  void endDocument(const DocumentEnd &end) override;
  void beginParagraph(const ParagraphFormat &format) override;
  void changeFormat(const ParagraphFormat &format) override;
  void endParagraph(bool ended) override;
  void text(std::string_view utf8, uint16_t attributes) override;
  void special(Special kind, int32_t code, uint16_t attributes) override;
  void command(std::string_view utf8, int32_t charClass, uint16_t attributes) override;
  void beginSubdocument(int32_t kind, int32_t variant) override;
  void endSubdocument() override;

 protected:
  virtual void writeSegment(const Segment &segment) = 0;
  virtual void writeBlockBegin(int32_t kind, int32_t variant, int column) = 0;
  virtual void writeBlockEnd(int32_t kind, int32_t variant, int column) = 0;
  virtual void writePageBreak() = 0;

 private:
  void add(Item::Type type, const Cell &cell);
  void addText(std::string_view utf8, CellKind kind, uint16_t attributes);
  // Lays out what has gathered; called before anything that changes the
  // layout and at the end of every paragraph.
  void flushSegment();

  bool showCodes_;
  ParagraphFormat format_;
  std::vector<Item> items_;
  bool firstLineOfParagraph_ = true;
  bool paragraphHasOutput_ = false;
  bool blockOpen_ = false;
  int32_t blockKind_ = 0, blockVariant_ = 0;
};

}  // namespace m11view
