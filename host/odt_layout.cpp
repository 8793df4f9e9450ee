#include "odt_layout.h"

#include <algorithm>
#include <string>

#include "odt_xml.h"
#include "utf8.h"

namespace m11view {
namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGPropertyListVector;

// The generator writes a length given in twips as "1440*", which is no
// ODF length: every length goes in inches.
double inches(int64_t twips) { return static_cast<double>(twips) / kTwipsPerInch; }

// A text area narrower than this (a damaged ruler) would leave an office
// suite no room for a word.
constexpr int32_t kMinTextWidth = kTwipsPerInch;
constexpr int32_t kMinParagraphWidth = kTwipsPerInch / 2;
constexpr int32_t kPageMarginTopBottom = kTwipsPerInch;

// Line spacing as a proportion of single spacing. Less than single (a
// ruler without spacing digits gives 0) is single, as on the text page;
// ten lines a line is more than any ruler's two digits ask for.
double lineHeight(int32_t lineSpacing) {
  return static_cast<double>(std::clamp(lineSpacing, kSingleSpacing, 10 * kSingleSpacing)) /
         kSingleSpacing;
}

const char *tabType(TabKind kind) {
  switch (kind) {
    case TabKind::Right: return "right";
    case TabKind::Centre: return "center";
    case TabKind::Decimal: return "char";
    case TabKind::Left: break;
  }
  return "left";
}

// The line drawn when the leader text cannot be shown; an office suite
// shows the leader only when a style is given too.
const char *leaderStyle(char32_t leader) {
  switch (leader) {
    case U'.': return "dotted";
    case U'-': return "dash";
    default: return "solid";
  }
}

std::string character(char32_t c) {
  std::string s;
  appendUtf8(s, c);
  return xmlCarriable(s);
}

// Tab stops count from the paragraph's left margin, as an office suite
// reads them for a document that does not say otherwise.
RVNGPropertyListVector tabStops(const ParagraphFormat &format, int64_t paragraphLeft,
                                const PageLayout &page) {
  RVNGPropertyListVector stops;
  for (const TabStopFormat &stop : format.tabStops) {
    RVNGPropertyList p;
    const int64_t at = int64_t{format.marginLeft} + page.shift + stop.position;
    p.insert("style:position", inches(at - paragraphLeft), librevenge::RVNG_INCH);
    p.insert("style:type", tabType(stop.kind));
    if (stop.kind == TabKind::Decimal) {
      p.insert("style:char", character(stop.decimalChar != 0 ? stop.decimalChar : U'.').c_str());
    }
    if (stop.leader != U' ') {
      p.insert("style:leader-text", character(stop.leader).c_str());
      p.insert("style:leader-style", leaderStyle(stop.leader));
    }
    stops.append(p);
  }
  return stops;
}

}  // namespace

// The text is moved onto the paper by the rule that every paged view
// follows. A text area wider than the paper keeps its place; its lines
// wrap at the paper's edge.
PageLayout pageLayoutFor(const Paper &paper, int32_t marginBase, const ParagraphFormat &first) {
  PageLayout page;
  page.paper = paper;
  page.shift = horizontalShift(paper, marginBase, first.marginLeft, first.marginRight);
  const int64_t width = paper.width;
  const int64_t left = std::clamp<int64_t>(first.marginLeft + page.shift, 0, width - kMinTextWidth);
  const int64_t right = std::clamp<int64_t>(int64_t{first.marginRight} + page.shift,
                                            left + kMinTextWidth, width);
  page.left = static_cast<int32_t>(left);
  page.right = static_cast<int32_t>(right);
  return page;
}

RVNGPropertyList pageProperties(const PageLayout &page) {
  RVNGPropertyList p;
  p.insert("fo:page-width", inches(page.paper.width), librevenge::RVNG_INCH);
  p.insert("fo:page-height", inches(page.paper.height), librevenge::RVNG_INCH);
  p.insert("fo:margin-left", inches(page.left), librevenge::RVNG_INCH);
  p.insert("fo:margin-right", inches(page.paper.width - page.right), librevenge::RVNG_INCH);
  p.insert("fo:margin-top", inches(kPageMarginTopBottom), librevenge::RVNG_INCH);
  p.insert("fo:margin-bottom", inches(kPageMarginTopBottom), librevenge::RVNG_INCH);
  return p;
}

// Margins and indents are placed on the paper as the page was, and kept
// on it: a damaged ruler may put them anywhere.
RVNGPropertyList paragraphProperties(const ParagraphFormat &format, const PageLayout &page,
                                     bool pageBreakBefore) {
  const int64_t margin = int64_t{format.marginLeft} + page.shift;
  const int64_t width = page.paper.width;
  const int64_t left = std::clamp<int64_t>(margin + format.indentLeft, 0, width - kMinParagraphWidth);
  const int64_t firstLine =
      std::clamp<int64_t>(margin + format.indentFirst, 0, width - kMinParagraphWidth);
  const int64_t right = std::clamp<int64_t>(
      int64_t{format.marginRight} + page.shift - std::max(format.indentRight, 0),
      left + kMinParagraphWidth, width);

  RVNGPropertyList p;
  if (format.alignment == Alignment::Centre) p.insert("fo:text-align", "center");
  // "justify": an office suite shows "full" as left.
  if (format.alignment == Alignment::Justify) p.insert("fo:text-align", "justify");
  p.insert("fo:margin-left", inches(left - page.left), librevenge::RVNG_INCH);
  p.insert("fo:margin-right", inches(page.right - right), librevenge::RVNG_INCH);
  p.insert("fo:text-indent", inches(firstLine - left), librevenge::RVNG_INCH);
  p.insert("fo:line-height", lineHeight(format.lineSpacing), librevenge::RVNG_PERCENT);
  if (pageBreakBefore) p.insert("fo:break-before", "page");
  // The documented librevenge:tab-stops is dropped without a word; the
  // generator reads the ODF name.
  if (!format.tabStops.empty()) p.insert("style:tab-stops", tabStops(format, left, page));
  return p;
}

}  // namespace m11view
