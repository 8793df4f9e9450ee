#include "odt_layout.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "line_layout.h"
#include "odt_font.h"
#include "odt_xml.h"
#include "paginator.h"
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

// The page views' sheet: 6 lines to the inch, 3 lines of margin at the top
// and at the bottom.
constexpr double kLinePoints = 12.0;
constexpr int32_t kLineTwips = kTwipsPerInch / 6;
constexpr int32_t kPageMarginTopBottom = 3 * kLineTwips;

// The pitches a document may be set at, the usual one first.
constexpr int kPitches[] = {10, 12, 15, 17};

// The text is set in a face whose advance is a shade over six tenths of an
// em (1229 of 2048 units): a line of n characters is a fraction of a point
// wider than n columns. Every text area reaches an eighth of a column past
// its last column, so that the line of the page views fits, and one more
// character never does.
int32_t roomPastTheEdge(int pitch) { return kTwipsPerInch / pitch / 8; }

// Positions go on the page as the page views place them: in whole columns
// of the document, a column being a tenth of an inch of its own, set at
// the page's pitch.
int column(int64_t twips) {
  return columnOf(static_cast<int32_t>(std::clamp<int64_t>(twips, 0, INT32_MAX)));
}
int64_t atColumn(const PageLayout &page, int64_t column) {
  return column * kTwipsPerInch / page.pitch;
}

int marginColumn(const ParagraphFormat &format, const PageLayout &page) {
  return column(int64_t{format.marginLeft} + page.shift);
}
int rightEdgeColumn(const ParagraphFormat &format, const PageLayout &page) {
  return column(int64_t{format.marginRight} + page.shift) - column(std::max(format.indentRight, 0));
}

// The widest pitch (the fewest characters to the inch) at which the widest
// text area, `rightColumn`, ends on the paper; the narrowest when none
// does (the lines then wrap at the paper's edge).
int pitchFor(const Paper &paper, int rightColumn) {
  for (int pitch : kPitches) {
    if (int64_t{rightColumn} * kTwipsPerInch / pitch + roomPastTheEdge(pitch) <= paper.width) {
      return pitch;
    }
  }
  return kPitches[std::size(kPitches) - 1];
}

// Line height as the page views count lines: one line, and one blank line
// for each 240 above single spacing (less than single is single).
double lineHeightPoints(int32_t lineSpacing) {
  return kLinePoints * (1 + blankLinesFor(lineSpacing));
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
  const int margin = marginColumn(format, page);
  for (const TabStopFormat &stop : format.tabStops) {
    RVNGPropertyList p;
    const int64_t at = atColumn(page, margin + column(stop.position));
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

// The rule above the notes takes one line, as on the sheet: the space
// above it, its width and the space below add up to 12 points.
RVNGPropertyListVector noteSeparator(const PageLayout &page) {
  constexpr int32_t kRuleTwips = 20;
  constexpr int32_t kAboveRule = (kLineTwips - kRuleTwips) / 2;
  const int64_t area = std::max<int64_t>(page.right - page.left, 1);
  const double ruleShare = std::min(100.0, 100.0 * static_cast<double>(atColumn(page, kNoteRuleLength)) /
                                               static_cast<double>(area));
  RVNGPropertyList p;
  p.insert("style:width", inches(kRuleTwips), librevenge::RVNG_INCH);
  p.insert("style:distance-before-sep", inches(kAboveRule), librevenge::RVNG_INCH);
  p.insert("style:distance-after-sep", inches(kLineTwips - kRuleTwips - kAboveRule),
           librevenge::RVNG_INCH);
  p.insert("style:line-style", "solid");
  p.insert("style:adjustment", "left");
  p.insert("style:rel-width", ruleShare / 100.0, librevenge::RVNG_PERCENT);
  p.insert("style:color", "#000000");
  RVNGPropertyListVector separator;
  separator.append(p);
  return separator;
}

}  // namespace

// The text is moved onto the paper by the rule that every paged view
// follows, and set at the pitch that puts its widest text area on it.
PageLayout pageLayoutFor(const Paper &paper, int32_t marginBase, const ParagraphFormat &first,
                         const std::vector<ParagraphFormat> &formats) {
  PageLayout page;
  page.paper = paper;
  page.shift = horizontalShift(paper, marginBase, first.marginLeft, first.marginRight);
  int leftColumn = marginColumn(first, page);
  int rightColumn = column(int64_t{first.marginRight} + page.shift);
  for (const ParagraphFormat &f : formats) {
    leftColumn = std::min(leftColumn, marginColumn(f, page));
    rightColumn = std::max(rightColumn, column(int64_t{f.marginRight} + page.shift));
  }
  page.pitch = pitchFor(paper, rightColumn);
  const int64_t width = paper.width;
  const int64_t left = std::clamp<int64_t>(atColumn(page, leftColumn), 0, width - kMinTextWidth);
  const int64_t right = std::clamp<int64_t>(
      atColumn(page, rightColumn) + roomPastTheEdge(page.pitch), left + kMinTextWidth, width);
  page.left = static_cast<int32_t>(left);
  page.right = static_cast<int32_t>(right);
  return page;
}

// A column of the pitch is one advance of the face.
double fontPoints(const PageLayout &page) { return 72.0 / page.pitch / kFaceAdvance; }

RVNGPropertyList pageProperties(const PageLayout &page) {
  RVNGPropertyList p;
  p.insert("fo:page-width", inches(page.paper.width), librevenge::RVNG_INCH);
  p.insert("fo:page-height", inches(page.paper.height), librevenge::RVNG_INCH);
  p.insert("fo:margin-left", inches(page.left), librevenge::RVNG_INCH);
  p.insert("fo:margin-right", inches(page.paper.width - page.right), librevenge::RVNG_INCH);
  p.insert("fo:margin-top", inches(kPageMarginTopBottom), librevenge::RVNG_INCH);
  p.insert("fo:margin-bottom", inches(kPageMarginTopBottom), librevenge::RVNG_INCH);
  // The notes may take the whole page, as on the sheet.
  p.insert("style:footnote-max-height", inches(0), librevenge::RVNG_INCH);
  p.insert("librevenge:footnote", noteSeparator(page));
  return p;
}

// Margins and indents are placed on the paper as the page was, and kept
// on it: a damaged ruler may put them anywhere.
RVNGPropertyList paragraphProperties(const ParagraphFormat &format, const PageLayout &page,
                                     bool pageBreakBefore) {
  const int margin = marginColumn(format, page);
  const int64_t lastLeft = std::max<int64_t>(page.right - kMinParagraphWidth, page.left);
  const int64_t left =
      std::clamp<int64_t>(atColumn(page, margin + column(format.indentLeft)), page.left, lastLeft);
  const int64_t firstLine =
      std::clamp<int64_t>(atColumn(page, margin + column(format.indentFirst)), page.left, lastLeft);
  const int64_t right = std::clamp<int64_t>(
      atColumn(page, rightEdgeColumn(format, page)) + roomPastTheEdge(page.pitch),
      left + kMinParagraphWidth, std::max<int64_t>(page.right, left + kMinParagraphWidth));

  RVNGPropertyList p;
  if (format.alignment == Alignment::Centre) p.insert("fo:text-align", "center");
  // "justify": an office suite shows "full" as left.
  if (format.alignment == Alignment::Justify) p.insert("fo:text-align", "justify");
  p.insert("fo:margin-left", inches(left - page.left), librevenge::RVNG_INCH);
  p.insert("fo:margin-right", inches(page.right - right), librevenge::RVNG_INCH);
  p.insert("fo:text-indent", inches(firstLine - left), librevenge::RVNG_INCH);
  p.insert("fo:margin-top", inches(0), librevenge::RVNG_INCH);
  p.insert("fo:margin-bottom", inches(0), librevenge::RVNG_INCH);
  // A fixed height, whatever the font's own line gap: the lines of a page
  // are the sheet's lines.
  p.insert("fo:line-height", lineHeightPoints(format.lineSpacing), librevenge::RVNG_POINT);
  // The page views break a paragraph at any line.
  p.insert("fo:widows", 0);
  p.insert("fo:orphans", 0);
  if (pageBreakBefore) p.insert("fo:break-before", "page");
  // The documented librevenge:tab-stops is dropped without a word; the
  // generator reads the ODF name.
  if (!format.tabStops.empty()) p.insert("style:tab-stops", tabStops(format, left, page));
  return p;
}

}  // namespace m11view
