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
  if (hasContent(open.paragraph)) finish(open);
  open.paragraph.format = formatIndex(format);
}

void OdtModelBuilder::beginParagraph(const ParagraphFormat &format) {
  latestFormat_ = format;
  Open &open = current();
  open.paragraph = OdtParagraph{};
  open.paragraph.format = formatIndex(format);
  open.producedSomething = false;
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
  open.paragraph = OdtParagraph{};
  open.producedSomething = false;
}

void OdtModelBuilder::addPiece(OdtPiece piece) {
  current().paragraph.pieces.push_back(std::move(piece));
}

// Runs of one set of attributes are joined: the reader cuts long text
// into runs, and the generator needs no more calls than the text has
// changes.
void OdtModelBuilder::addText(std::string_view utf8, uint16_t attributes) {
  auto &pieces = current().paragraph.pieces;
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
    case Special::PageBreak:
      // Pages belong to the body: a header or a footnote has none to break.
      if (inSubdocument()) break;
      split(latestFormat_);
      bodyParagraph_.producedSomething = true;
      pageBreakPending_ = true;
      break;
    case Special::Unknown: break;
  }
}

// Footnotes and comments stand where they begin; headers and footers
// belong to the page and leave only a mark.
void OdtModelBuilder::beginSubdocument(int32_t kind, int32_t variant) {
  if (inSubdocument()) endSubdocument();
  const auto index = static_cast<uint32_t>(document_.subdocuments.size());
  document_.subdocuments.push_back({kind, variant, {}, document_.body.size()});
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
  if (p.format < formats.size() && formats[p.format] == latestFormat_) return;
  split(latestFormat_);
}

// What the end of the document left open is kept; a page break at the
// very end still gives its empty page.
void OdtModelBuilder::endDocument(const DocumentEnd &) {
  endSubdocument();
  if (hasContent(bodyParagraph_.paragraph)) finish(bodyParagraph_);
  if (pageBreakPending_) {
    bodyParagraph_.paragraph = OdtParagraph{};
    bodyParagraph_.paragraph.format = formatIndex(latestFormat_);
    finish(bodyParagraph_);
  }
}

}  // namespace m11view
