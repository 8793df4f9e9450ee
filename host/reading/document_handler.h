// The document as every writer of m11view sees it: a stream of events that
// the document reader makes of the filter's calls. The reader has already
// answered the filter, undone its per-read re-announcements and turned the
// code page 437 codes into UTF-8, so a writer only decides how things look.
//
// The order of the events:
//
//   beginDocument  paragraph*  endDocument
//
//   paragraph = beginParagraph
//                 ( text | special | command | changeFormat
//                   | beginSubdocument | endSubdocument )*
//               endParagraph
//
// - A paragraph is one paragraph of the document: what stands up to its
//   paragraph end, endParagraph(true). The document may end without one;
//   what stands after the last paragraph end is then a last paragraph with
//   endParagraph(false), or none when nothing stands there. A paragraph may
//   be empty (an empty line) or hold only subdocument marks (a line with a
//   command that opens a header, say).
// - Subdocuments (headers, footers, footnotes, comments) begin and end
//   where they stand in the text, and may begin in one paragraph and end in
//   a later one: the paragraphs between belong to the subdocument. They
//   never nest: a subdocument that begins while another is open ends the
//   other first. Every beginSubdocument has its endSubdocument before
//   endDocument.
// - beginParagraph carries the paragraph's format as it stands at its first
//   text. changeFormat comes where the layout changes inside a paragraph (a
//   centred line, a ruler record); the text after it has the new format.
//   The format passed may equal the one before: the change was undone
//   before any text, but on a page the text after it starts a new line.
// - Text comes in runs of one set of attributes. A run is never empty, is
//   valid UTF-8 and holds at most kMaxRunBytes, so a long paragraph
//   arrives in several runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codes.h"
#include "paragraph_format.h"

namespace m11view {

inline constexpr size_t kMaxRunBytes = 16 * 1024;

struct DocumentInfo {
  std::string title;          // the input's base name, "stdin" for standard input
  int32_t marginBase = 0;     // twips: the header's margin column times 144
  // False for a file shorter than the 500-byte header: it has no margin
  // base (the filter reads past the end of the data for it).
  bool hasHeader = true;
  // Whether the input looks like a Mass 11 document (format_check.h), and
  // why not when it does not.
  bool looksLikeDocument = true;
  std::string notADocumentReason;
};

// Where the data of a document that was cut off ends (a byte offset, the
// size of the file) and what the end cut: see cut_off.h.
struct CutOff {
  uint64_t at = 0;
  std::string reason;  // "the document ends inside a footnote"
};

struct DocumentEnd {
  uint64_t bytesRead = 0;     // bytes of the input, the 500-byte header included
  std::optional<CutOff> cutOff;  // nothing for a whole document
};

class DocumentHandler {
 public:
  virtual ~DocumentHandler() = default;

  virtual void beginDocument(const DocumentInfo & /*info*/) {}
  virtual void endDocument(const DocumentEnd & /*end*/) {}

  virtual void beginParagraph(const ParagraphFormat &format) = 0;
  virtual void changeFormat(const ParagraphFormat & /*format*/) {}
  // `ended`: the paragraph has its paragraph end; false for text that the
  // end of the document cut off.
  virtual void endParagraph(bool ended) = 0;

  // `attributes`: a mask of the Attribute bits of codes.h.
  virtual void text(std::string_view utf8, uint16_t attributes) = 0;
  // `code` is the filter's number, for a special that has no meaning here.
  virtual void special(Special kind, int32_t code, uint16_t attributes) = 0;
  // The text of an embedded command (class 1 or 7) or of an unknown code,
  // which the document does not print; `charClass` is the filter's class.
  virtual void command(std::string_view /*utf8*/, int32_t /*charClass*/,
                       uint16_t /*attributes*/) {}

  // `kind` 1 to 4 (subdocumentName in codes.h); `variant` 0, 1 or 3.
  virtual void beginSubdocument(int32_t kind, int32_t variant) = 0;
  virtual void endSubdocument() = 0;

  // After endDocument: empty, or the reason the output could not be made
  // (too large, say), which makes the conversion fail with that message.
  virtual std::string failure() const { return {}; }
};

}  // namespace m11view
