#include "odt_generation.h"

#include <libodfgen/libodfgen.hxx>

#include "codes.h"
#include "odt_font.h"
#include "odt_layout.h"
#include "odt_page_spans.h"
#include "odt_page_style.h"

namespace m11view {
namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGString;

RVNGPropertyList spanProperties(uint16_t attributes, double points) {
  RVNGPropertyList p;
  // The generator declares the font face of every font it is given.
  p.insert("style:font-name", kFontFace);
  p.insert("fo:font-size", points, librevenge::RVNG_POINT);
  if ((attributes & kBold) != 0) p.insert("fo:font-weight", "bold");
  if ((attributes & kItalic) != 0) p.insert("fo:font-style", "italic");
  if ((attributes & kUnderline) != 0) {
    p.insert("style:text-underline-type", "single");
    p.insert("style:text-underline-style", "solid");
    p.insert("style:text-underline-width", "auto");
    p.insert("style:text-underline-color", "font-color");
  }
  if ((attributes & kStrikeThrough) != 0) {
    p.insert("style:text-line-through-type", "single");
    p.insert("style:text-line-through-style", "solid");
  }
  return p;
}

// The generator keeps its own copy of everything it is given: a paragraph
// written to it needs no memory here any more. (Headers and footers are
// written once for every page style, and kept.)
void releaseContent(OdtParagraph &paragraph) { std::vector<OdtPiece>().swap(paragraph.pieces); }

// The layout that decides where the text lies on the paper: the first
// body paragraph's, or a subdocument's when the body has none.
const ParagraphFormat &firstBodyFormat(const OdtDocument &document) {
  static const ParagraphFormat kDefault;
  const OdtParagraph *first = nullptr;
  if (!document.body.empty()) first = &document.body.front();
  for (const OdtSubdocument &s : document.subdocuments) {
    if (first == nullptr && !s.paragraphs.empty()) first = &s.paragraphs.front();
  }
  return first != nullptr && first->format < document.formats.size()
             ? document.formats[first->format]
             : kDefault;
}

// One page geometry for the whole document: the pitch is chosen once every
// layout of it is known.
PageLayout pageLayoutOf(const OdtDocument &document, const Paper &paper) {
  return pageLayoutFor(paper, document.marginBase, firstBodyFormat(document), document.formats);
}

class Generation {
 public:
  Generation(OdtDocument &document, const PageLayout &page, librevenge::RVNGTextInterface &out)
      : document_(document), out_(out), page_(page) {}

  void run(const OdtMetadata &metadata);

 private:
  void writeMetadata(const OdtMetadata &metadata);
  void writePageSpan(const PageSpan &span, size_t endParagraph);
  void writePageParts(int32_t kind, const std::array<const OdtSubdocument *, 2> &parts);
  void writeSubdocumentParagraphs(const OdtSubdocument &subdocument);
  void writeParagraph(const OdtParagraph &paragraph);
  void writePiece(const OdtPiece &piece);
  void writeText(const std::string &text);
  void writeNote(const OdtSubdocument &note);
  void openSpan(uint16_t attributes);
  void closeSpan();

  OdtDocument &document_;
  librevenge::RVNGTextInterface &out_;
  PageLayout page_;
  int footnoteNumber_ = 0;
  // Within the paragraph being written:
  bool spanOpen_ = false;
  uint16_t spanAttributes_ = 0;
  // XML folds a space that starts a line or follows another into nothing:
  // such a space goes out as an element of its own.
  bool spaceWouldFold_ = true;
};

void Generation::writeMetadata(const OdtMetadata &metadata) {
  RVNGPropertyList meta;
  meta.insert("dc:title", document_.title.c_str());
  meta.insert("meta:generator", metadata.generator.c_str());
  meta.insert("meta:creation-date", metadata.date.c_str());
  meta.insert("dc:date", metadata.date.c_str());
  out_.setDocumentMetaData(meta);
}

void Generation::run(const OdtMetadata &metadata) {
  writeMetadata(metadata);
  out_.startDocument(RVNGPropertyList());
  const std::vector<PageSpan> spans = planPageSpans(document_);
  for (size_t i = 0; i < spans.size(); ++i) {
    writePageSpan(spans[i], i + 1 < spans.size() ? spans[i + 1].firstParagraph
                                                 : document_.body.size());
  }
  out_.endDocument();
}

void Generation::writePageSpan(const PageSpan &span, size_t endParagraph) {
  out_.openPageSpan(pageProperties(page_));
  writePageParts(kHeaderKind, span.headers);
  writePageParts(kFooterKind, span.footers);
  for (size_t i = span.firstParagraph; i < endParagraph; ++i) {
    writeParagraph(document_.body[i]);
    releaseContent(document_.body[i]);
  }
  // A page style hangs on a paragraph: a document without a body, or a
  // header defined again after the last paragraph, gets an empty one.
  if (span.firstParagraph == endParagraph) {
    OdtParagraph empty;
    if (endParagraph > 0) empty.format = document_.body[endParagraph - 1].format;
    writeParagraph(empty);
  }
  out_.closePageSpan();
}

void Generation::writePageParts(int32_t kind,
                                const std::array<const OdtSubdocument *, 2> &parts) {
  const bool both = parts[0] != nullptr && parts[1] != nullptr;
  const auto write = [&](const OdtSubdocument *part, const char *occurrence) {
    if (part == nullptr) return;
    RVNGPropertyList p;
    p.insert("librevenge:occurrence", occurrence);
    if (kind == kHeaderKind) out_.openHeader(p);
    else out_.openFooter(p);
    writeSubdocumentParagraphs(*part);
    if (kind == kHeaderKind) out_.closeHeader();
    else out_.closeFooter();
  };
  write(parts[0], both ? "odd" : "all");
  write(parts[1], both ? "even" : "all");
}

// A header, footnote or comment holds at least one paragraph, where its
// text would be.
void Generation::writeSubdocumentParagraphs(const OdtSubdocument &subdocument) {
  for (const OdtParagraph &p : subdocument.paragraphs) writeParagraph(p);
  if (subdocument.paragraphs.empty()) writeParagraph(OdtParagraph{});
}

void Generation::writeParagraph(const OdtParagraph &paragraph) {
  static const ParagraphFormat kDefault;
  const ParagraphFormat &format = paragraph.format < document_.formats.size()
                                      ? document_.formats[paragraph.format]
                                      : kDefault;
  // Footnotes and comments write paragraphs of their own inside this one.
  const bool outerSpanOpen = spanOpen_;
  const uint16_t outerAttributes = spanAttributes_;
  const bool outerFold = spaceWouldFold_;
  spanOpen_ = false;
  spanAttributes_ = 0;
  spaceWouldFold_ = true;

  out_.openParagraph(paragraphProperties(format, page_, paragraph.pageBreakBefore));
  for (const OdtPiece &piece : paragraph.pieces) writePiece(piece);
  closeSpan();
  out_.closeParagraph();

  spanOpen_ = outerSpanOpen;
  spanAttributes_ = outerAttributes;
  spaceWouldFold_ = outerFold;
}

// Every piece of a paragraph stands in a span, which carries the font.
void Generation::openSpan(uint16_t attributes) {
  if (spanOpen_ && spanAttributes_ == attributes) return;
  if (spanOpen_) out_.closeSpan();
  spanOpen_ = true;
  spanAttributes_ = attributes;
  out_.openSpan(spanProperties(attributes, fontPoints(page_)));
}

void Generation::closeSpan() {
  if (spanOpen_) out_.closeSpan();
  spanOpen_ = false;
}

void Generation::writePiece(const OdtPiece &piece) {
  switch (piece.kind) {
    case OdtPiece::Kind::Text:
      openSpan(piece.attributes);
      writeText(piece.text);
      return;
    case OdtPiece::Kind::Tab:
      openSpan(piece.attributes);
      out_.insertTab();
      spaceWouldFold_ = true;
      return;
    case OdtPiece::Kind::PageNumber:
    case OdtPiece::Kind::Date: {
      openSpan(piece.attributes);
      RVNGPropertyList field;
      if (piece.kind == OdtPiece::Kind::PageNumber) {
        field.insert("librevenge:field-type", "text:page-number");
        field.insert("style:num-format", "1");
      } else {
        field.insert("librevenge:field-type", "text:date");
      }
      out_.insertField(field);
      spaceWouldFold_ = false;
      return;
    }
    case OdtPiece::Kind::LineBreak:
      out_.insertLineBreak();
      spaceWouldFold_ = true;
      return;
    case OdtPiece::Kind::Note:
      if (piece.note < document_.subdocuments.size()) {
        OdtSubdocument &note = document_.subdocuments[piece.note];
        writeNote(note);
        for (OdtParagraph &p : note.paragraphs) releaseContent(p);
      }
      spaceWouldFold_ = false;
      return;
  }
}

void Generation::writeText(const std::string &text) {
  size_t start = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != ' ') {
      spaceWouldFold_ = false;
      continue;
    }
    if (spaceWouldFold_) {
      if (at > start) out_.insertText(RVNGString(text.substr(start, at - start).c_str()));
      out_.insertSpace();
      start = at + 1;
    }
    spaceWouldFold_ = true;
  }
  if (start < text.size()) out_.insertText(RVNGString(text.substr(start).c_str()));
}

// Comments take no properties: the generator and the office suite ignore
// them all.
void Generation::writeNote(const OdtSubdocument &note) {
  if (note.kind == kCommentKind) {
    out_.openComment(RVNGPropertyList());
    writeSubdocumentParagraphs(note);
    out_.closeComment();
    return;
  }
  RVNGPropertyList p;
  p.insert("librevenge:number", ++footnoteNumber_);
  out_.openFootnote(p);
  writeSubdocumentParagraphs(note);
  out_.closeFootnote();
}

}  // namespace

void generateOdt(OdtDocument &document, const OdtSettings &settings,
                 librevenge::RVNGTextInterface &generator) {
  Generation(document, pageLayoutOf(document, settings.paper), generator).run(settings.metadata);
}

void generateParts(OdtDocument &document, const OdtSettings &settings, OdtParts &parts) {
  OdtGenerator generator;
  generator.addDocumentHandler(&parts.content, ODF_CONTENT_XML);
  const PageLayout page = pageLayoutOf(document, settings.paper);
  PageStyleCompletion styles(parts.styles, fontPoints(page));
  generator.addDocumentHandler(&styles, ODF_STYLES_XML);
  generator.addDocumentHandler(&parts.meta, ODF_META_XML);
  generator.addDocumentHandler(&parts.settings, ODF_SETTINGS_XML);
  generator.addDocumentHandler(&parts.manifest, ODF_MANIFEST_XML);
  Generation(document, page, generator).run(settings.metadata);
}

// The flat document holds styles.xml's elements too: they pass the same
// completion on their way.
void generateFlatXml(OdtDocument &document, const OdtSettings &settings, XmlPartWriter &flat) {
  OdtGenerator generator;
  const PageLayout page = pageLayoutOf(document, settings.paper);
  PageStyleCompletion styles(flat, fontPoints(page));
  generator.addDocumentHandler(&styles, ODF_FLAT_XML);
  Generation(document, page, generator).run(settings.metadata);
}

}  // namespace m11view
