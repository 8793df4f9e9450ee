#include "odt_model_builder.h"

#include <algorithm>
#include <utility>

#include "codes.h"
#include "odt_xml.h"

namespace m11view {
namespace {

// How far back a format is looked for before it is stored anew: documents
// switch between a few layouts (a centred title, a justified body).
constexpr size_t kRecentFormats = 8;

bool hasContent(const OdtParagraph &p) { return !p.pieces.empty(); }

// The lines after the first of a paragraph start at its left indent: a
// part of it that starts on a new line has no first-line indent of its own.
ParagraphFormat continuationOf(ParagraphFormat format) {
  format.indentFirst = format.indentLeft;
  return format;
}

bool isPagePart(int32_t kind) { return kind == kHeaderKind || kind == kFooterKind; }

}  // namespace

uint32_t OdtModelBuilder::formatIndex(const ParagraphFormat &format) {
  auto &formats = document_.formats;
  const size_t from = formats.size() > kRecentFormats ? formats.size() - kRecentFormats : 0;
  for (size_t i = formats.size(); i > from; --i) {
    if (formats[i - 1] == format) return static_cast<uint32_t>(i - 1);
  }
  formats.push_back(format);
  return static_cast<uint32_t>(formats.size() - 1);
}

void OdtModelBuilder::beginDocument(const DocumentInfo &info) {
  document_.title = xmlCarriable(info.title);
  document_.marginBase = info.marginBase;
}

// A page break goes before the next paragraph that the body shows.
void OdtModelBuilder::finish(Open &open) {
  if (&open == &bodyParagraph_) {
    open.paragraph.pageBreakBefore = std::exchange(pageBreakPending_, false);
    document_.body.push_back(std::move(open.paragraph));
  } else {
    document_.subdocuments[static_cast<size_t>(subdocument_)].paragraphs.push_back(
        std::move(open.paragraph));
  }
  open.paragraph = OdtParagraph{};
  open.producedSomething = true;
}

void OdtModelBuilder::split(const ParagraphFormat &format) {
  Open &open = current();
  if (hasContent(open.paragraph)) {
    finish(open);
    open.continues = true;
  }
  open.lineBreakPending = false;
  open.paragraph.format = formatIndex(open.continues ? continuationOf(format) : format);
}

void OdtModelBuilder::beginParagraph(const ParagraphFormat &format) {
  latestFormat_ = format;
  Open &open = current();
  open = Open{};
  open.paragraph.format = formatIndex(format);
}

void OdtModelBuilder::changeFormat(const ParagraphFormat &format) {
  latestFormat_ = format;
  split(format);
}

// A paragraph with nothing in it is an empty line only when nothing else
// of it was shown: one that held only a header's opening command, say, or
// only a page break, leaves no trace.
void OdtModelBuilder::endParagraph(bool ended) {
  Open &open = current();
  if (hasContent(open.paragraph) || (ended && !open.producedSomething)) finish(open);
  open = Open{};
}

// A break with nothing before it in the paragraph starts no line: the
// page views leave no empty line for it either.
std::vector<OdtPiece> &OdtModelBuilder::piecesToAddTo() {
  Open &open = current();
  auto &pieces = open.paragraph.pieces;
  if (std::exchange(open.lineBreakPending, false) && !pieces.empty()) {
    pieces.push_back({OdtPiece::Kind::LineBreak, 0, 0, {}});
  }
  return pieces;
}

void OdtModelBuilder::addPiece(OdtPiece piece) { piecesToAddTo().push_back(std::move(piece)); }

// Runs of one set of attributes are joined: the reader cuts long text
// into runs, and the generator needs no more calls than the text has
// changes.
void OdtModelBuilder::addText(std::string_view utf8, uint16_t attributes) {
  auto &pieces = piecesToAddTo();
  if (!pieces.empty() && pieces.back().kind == OdtPiece::Kind::Text &&
      pieces.back().attributes == attributes) {
    pieces.back().text += xmlCarriable(utf8);
    return;
  }
  pieces.push_back({OdtPiece::Kind::Text, attributes, 0, xmlCarriable(utf8)});
}

void OdtModelBuilder::text(std::string_view utf8, uint16_t attributes) {
  addText(utf8, attributes);
}

void OdtModelBuilder::special(Special kind, int32_t, uint16_t attributes) {
  switch (kind) {
    case Special::Tab: addPiece({OdtPiece::Kind::Tab, attributes, 0, {}}); break;
    case Special::PageNumber: addPiece({OdtPiece::Kind::PageNumber, attributes, 0, {}}); break;
    case Special::Date: addPiece({OdtPiece::Kind::Date, attributes, 0, {}}); break;
    case Special::NonBreakingSpace: addText("\u00A0", attributes); break;
    case Special::SoftHyphen: addText("\u00AD", attributes); break;
    case Special::PageBreak: pageBreak(); break;
    case Special::Unknown: break;
  }
}

// Pages belong to the body. A header, footer, footnote or comment has
// none to break, and its text goes on in the next line, as on the page.
// Several breaks in a row, or one before any text of the body, start one
// page or none, as on the sheets of the text view.
void OdtModelBuilder::pageBreak() {
  current().producedSomething = true;
  if (inSubdocument()) {
    subParagraph_.lineBreakPending = true;
    return;
  }
  split(latestFormat_);
  pageBreakPending_ = !document_.body.empty();
}

// Footnotes and comments stand where they begin; headers and footers
// belong to the page and leave only a mark, and the page views set the
// body's text on either side of them on lines of their own.
void OdtModelBuilder::beginSubdocument(int32_t kind, int32_t variant) {
  if (inSubdocument()) endSubdocument();
  if (isPagePart(kind)) split(latestFormat_);
  const auto index = static_cast<uint32_t>(document_.subdocuments.size());
  document_.subdocuments.push_back({kind, variant, {}, document_.body.size(), pageBreakPending_});
  if (kind == kFootnoteKind || kind == kCommentKind) {
    addPiece({OdtPiece::Kind::Note, 0, index, {}});
  }
  bodyParagraph_.producedSomething = true;
  subdocument_ = index;
  subParagraph_ = Open{};
  subParagraph_.paragraph.format = formatIndex(latestFormat_);
}

// The subdocument's last paragraph, whose own end never came, keeps what
// it holds; the text after the end goes on with the body paragraph in
// which the subdocument began.
void OdtModelBuilder::endSubdocument() {
  if (!inSubdocument()) return;
  if (hasContent(subParagraph_.paragraph)) finish(subParagraph_);
  subParagraph_ = Open{};
  subdocument_ = -1;
  bodyParagraph_.producedSomething = true;
  useLatestFormat();
}

// The text after a subdocument stands in a later paragraph of the
// document than the body paragraph it continues, and has that one's
// layout.
void OdtModelBuilder::useLatestFormat() {
  const auto &formats = document_.formats;
  const OdtParagraph &p = bodyParagraph_.paragraph;
  const ParagraphFormat latest =
      bodyParagraph_.continues ? continuationOf(latestFormat_) : latestFormat_;
  if (p.format < formats.size() && formats[p.format] == latest) return;
  split(latestFormat_);
}

// What the end of the document left open is kept; a page break at the
// very end has nothing to start a page with, and the text view shows no
// sheet for it.
void OdtModelBuilder::endDocument(const DocumentEnd &) {
  endSubdocument();
  if (hasContent(bodyParagraph_.paragraph)) finish(bodyParagraph_);
}

}  // namespace m11view
