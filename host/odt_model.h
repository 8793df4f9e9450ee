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
  int32_t kind = 0;     // 1 header, 2 footer, 3 footnote, 4 comment
  int32_t variant = 0;  // 3 number 1, 1 number 2, 0 none
  std::vector<OdtParagraph> paragraphs;
  // Headers and footers: the body paragraph that the first page showing
  // this one begins with, the next one after where it is defined.
  size_t bodyPosition = 0;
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

inline constexpr int32_t kSubdocumentHeader = 1;
inline constexpr int32_t kSubdocumentFooter = 2;
inline constexpr int32_t kSubdocumentFootnote = 3;
inline constexpr int32_t kSubdocumentComment = 4;

}  // namespace m11view
