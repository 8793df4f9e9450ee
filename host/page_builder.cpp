#include "page_builder.h"

#include <string>

#include "utf8.h"

namespace m11view {

// A paragraph is laid out when it ends, so its text is held until then. A
// paragraph of megabytes (a damaged or generated file) is laid out in
// pieces instead, cut at a space where it can be, so that memory stays
// bounded; only the line before each cut then misses its justification.
constexpr size_t kSegmentItemsBeforeCut = 64 * 1024;
constexpr size_t kSegmentItemsHardCut = 4 * kSegmentItemsBeforeCut;

void PageBuilder::add(Item::Type type, const Cell &cell) {
  if ((items_.size() >= kSegmentItemsBeforeCut && type == Item::Type::Space) ||
      items_.size() >= kSegmentItemsHardCut) {
    flushSegment();
  }
  items_.push_back({type, cell});
}

// Document text: a space is where a line may break. Codes and fields are
// glyphs throughout, their spaces included.
void PageBuilder::addText(std::string_view utf8, CellKind kind, uint16_t attributes) {
  for (size_t at = 0; at < utf8.size();) {
    const char32_t ch = nextUtf8(utf8, at);
    const bool breakable = ch == U' ' && kind == CellKind::Text;
    add(breakable ? Item::Type::Space : Item::Type::Glyph, Cell{ch, kind, attributes});
  }
}

void PageBuilder::flushSegment() {
  if (items_.empty()) return;
  writeSegment(layoutSegment(items_, format_, firstLineOfParagraph_));
  items_.clear();
  firstLineOfParagraph_ = false;
  paragraphHasOutput_ = true;
}

void PageBuilder::beginParagraph(const ParagraphFormat &format) {
  format_ = format;
  firstLineOfParagraph_ = true;
  paragraphHasOutput_ = false;
}

// The text before the change keeps the layout it was written with.
void PageBuilder::changeFormat(const ParagraphFormat &format) {
  flushSegment();
  format_ = format;
}

void PageBuilder::text(std::string_view utf8, uint16_t attributes) {
  addText(utf8, CellKind::Text, attributes);
}

void PageBuilder::command(std::string_view utf8, int32_t, uint16_t attributes) {
  if (showCodes_) addText(utf8, CellKind::Code, attributes);
}

void PageBuilder::special(Special kind, int32_t code, uint16_t attributes) {
  switch (kind) {
    case Special::Tab: add(Item::Type::Tab, Cell{U' ', CellKind::Text, attributes}); break;
    case Special::PageNumber: addText(kPageNumberPlaceholder, CellKind::Field, attributes); break;
    case Special::Date: addText(kDatePlaceholder, CellKind::Field, attributes); break;
    case Special::NonBreakingSpace:
      add(Item::Type::Glyph, Cell{U' ', CellKind::Text, attributes});
      break;
    case Special::SoftHyphen:
      add(Item::Type::SoftHyphen, Cell{U' ', CellKind::Text, attributes});
      break;
    case Special::PageBreak:
      flushSegment();
      writePageBreak();
      paragraphHasOutput_ = true;
      break;
    case Special::Unknown:
      if (showCodes_) {
        addText("[special " + std::to_string(code) + "]", CellKind::Code, attributes);
      }
      break;
  }
}

void PageBuilder::beginSubdocument(int32_t kind, int32_t variant) {
  flushSegment();
  blockOpen_ = true;
  blockKind_ = kind;
  blockVariant_ = variant;
  writeBlockBegin(kind, variant, leftMarginColumn(format_));
  firstLineOfParagraph_ = true;
  paragraphHasOutput_ = true;
}

void PageBuilder::endSubdocument() {
  flushSegment();
  blockOpen_ = false;
  writeBlockEnd(blockKind_, blockVariant_, leftMarginColumn(format_));
  paragraphHasOutput_ = true;
}

// An empty paragraph is an empty line; text that the end of the document
// cut off makes none when there is nothing of it to show.
void PageBuilder::endParagraph(bool ended) {
  if (!items_.empty()) {
    flushSegment();
  } else if (!paragraphHasOutput_ && ended) {
    writeSegment(Segment{&format_, {{}}, blankLinesFor(format_.lineSpacing)});
  }
  firstLineOfParagraph_ = true;
  paragraphHasOutput_ = false;
}

void PageBuilder::endDocument(const DocumentEnd &) {
  flushSegment();
  if (blockOpen_) endSubdocument();
}

}  // namespace m11view
