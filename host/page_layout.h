// The fixed-pitch page shared by the text and HTML views: the filter's calls
// gathered into paragraphs and laid out in columns of 144 twips (10 per
// inch), with wrapping, alignment, indents, tab stops with leaders, line
// spacing, subdocument blocks and page breaks.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "codes.h"
#include "document_sink.h"

namespace m11view {

enum class CellKind : uint8_t {
  Text,    // a character of the document
  Leader,  // fill before a tab stop
  Code,    // an embedded command or unknown code, shown with --show-codes
  Field,   // a placeholder for a page number or date
};

// One column of a line: a code page 437 code, what it is, its attributes.
struct Cell {
  uint8_t code = ' ';
  CellKind kind = CellKind::Text;
  uint16_t attributes = 0;
  bool operator==(const Cell &) const = default;
};

// Everything that lays out a paragraph, as the filter last announced it.
struct ParagraphFormat {
  int32_t alignmentCode = 1;
  int32_t marginLeft = 0, marginRight = 10800;
  int32_t indentFirst = 0, indentRight = 0, indentLeft = 0;
  int32_t lineSpacing = 240;
  std::vector<TabStop> tabStops;
};

// What a paragraph holds before it is laid out.
struct Item {
  enum class Type : uint8_t { Glyph, Space, Tab, SoftHyphen };
  Type type;
  Cell cell;
};

// A run of a paragraph laid out with one format: its lines, each starting at
// column 0 of the page, without trailing spaces.
struct Segment {
  const ParagraphFormat *format;
  std::vector<std::vector<Cell>> lines;
  int blankLinesAfterEachLine = 0;
};

// Lays out `items` with `format`. `firstLineOfParagraph` chooses the first
// line's own indent for the first line.
Segment layoutSegment(const std::vector<Item> &items, const ParagraphFormat &format,
                      bool firstLineOfParagraph);

// The page column of a position in twips, limited to the page.
int columnOf(int32_t twips);
// The column where the page's left margin lies.
int leftMarginColumn(const ParagraphFormat &format);

// Turns the filter's calls into paragraphs, segments, subdocument blocks and
// page breaks, answering the filter as a viewer does. The views implement
// the write functions.
class PageBuilder : public DocumentSink {
 public:
  explicit PageBuilder(bool showCodes) : showCodes_(showCodes) {}

  void endOfRead(int32_t result) override;
  void endDocument() override;

  void emitChar(int32_t ch) override;
  void emitCharClass(int32_t ch, int32_t cls) override;
  void emitSpecial(int32_t code, int32_t one) override;
  void setAttribute(int32_t code, int32_t on) override;
  void setAlignment(int32_t code) override;
  void setIndents(int32_t first, int32_t right, int32_t left) override;
  void beginTabList() override;
  void endTabList() override;
  void addTabStop(const TabStop &stop) override;
  void setMargins(int32_t left, int32_t right) override;
  void beginSubdocument(int32_t kind, int32_t variant) override;
  int32_t signalBreak(int32_t code, int32_t zero) override;
  void setSectionKind(int32_t) override {}
  void setLineSpacing(int32_t mode, int32_t value, int32_t a, int32_t b) override;

 protected:
  virtual void writeSegment(const Segment &segment) = 0;
  virtual void writeBlockBegin(int32_t kind, int32_t variant, int column) = 0;
  virtual void writeBlockEnd(int32_t kind, int32_t variant, int column) = 0;
  virtual void writePageBreak() = 0;

 private:
  void addGlyph(uint8_t code, CellKind kind);
  void addText(std::string_view text, CellKind kind);
  void add(Item::Type type, uint8_t code = ' ', CellKind kind = CellKind::Text);
  // Lays out what has gathered; called before anything that changes the
  // layout and at the end of every paragraph.
  void flushSegment();
  template <typename Field, typename Value>
  void change(Field &field, const Value &value);
  void openBlock(int32_t kind, int32_t variant);
  void closeBlock();

  bool showCodes_;
  ParagraphFormat format_;
  std::vector<TabStop> newTabStops_;
  std::vector<Item> items_;
  uint16_t attributes_ = 0;
  bool firstLineOfParagraph_ = true;
  bool paragraphHasOutput_ = false;
  bool blockOpen_ = false;
  bool newBlockAnnounced_ = false;
  int32_t blockKind_ = 0, blockVariant_ = 0;
};

}  // namespace m11view
