// The document as the ODT writer gathers it before it drives the
// generator: the generator needs the headers and footers of a page style
// before the body, and they may stand anywhere in the document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paragraph_format.h"

namespace m11view {

// One thing in a paragraph.
struct OdtPiece {
  enum class Kind : uint8_t {
    Text,        // `text`: UTF-8 that XML can carry
    Tab,
    PageNumber,
    Date,
    Note,        // where footnote or comment number `note` stands
    LineBreak,   // a new line within the paragraph
  };
  Kind kind = Kind::Text;
  uint16_t attributes = 0;  // Attribute bits of codes.h
  uint32_t note = 0;        // index into OdtDocument::subdocuments
  std::string text;
};

struct OdtParagraph {
  uint32_t format = 0;  // index into OdtDocument::formats
  bool pageBreakBefore = false;
  std::vector<OdtPiece> pieces;
};

struct OdtSubdocument {
  int32_t kind = 0;     // kHeaderKind ... kCommentKind (codes.h)
  int32_t variant = 0;  // VW_NUMBER_1, VW_NUMBER_2 or 0: no number
  std::vector<OdtParagraph> paragraphs;
  // Headers and footers: the body paragraph that the first page showing
  // this one begins with, the next one after where it is defined, and
  // whether a page break stands between the body's text before it and
  // its definition.
  size_t bodyPosition = 0;
  bool afterPageBreak = false;
};

struct OdtDocument {
  std::string title;
  int32_t marginBase = 0;  // twips: the header's margin, which places the text on the paper
  // Each format once in a row: paragraphs in a run of one layout share it.
  std::vector<ParagraphFormat> formats;
  std::vector<OdtParagraph> body;
  // In the order they begin.
  std::vector<OdtSubdocument> subdocuments;
};

}  // namespace m11view
