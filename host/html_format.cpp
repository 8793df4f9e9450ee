#include "html_format.h"

#include <algorithm>
#include <cstdio>

#include "cell_text.h"
#include "codes.h"
#include "text_format.h"

namespace m11view {
namespace {

// The classes of text, the same on a continuous page and on sheets.
constexpr std::string_view kTextStyle = R"css(
.b { font-weight: bold; }
.i { font-style: italic; }
.u { text-decoration: underline; }
.s { text-decoration: line-through; }
.u.s { text-decoration: underline line-through; }
.g { }
.leader { color: #666; }
.field { background: #eef3ff; }
.code { color: #8a2be2; background: #f7f0ff; }
)css";

// The line height is fixed so that blank lines of line spacing and the
// empty lines of the page keep the rhythm of the text page, and no larger
// than the box-drawing glyphs of the font, so that the strokes of a table
// join from one line to the next.
constexpr std::string_view kStyle = R"css(
:root { color-scheme: light; }
body { margin: 0; padding: 1.5em; background: #e8e8e8; }
.page { display: inline-block; min-width: 80ch; padding: 2em 3ch; background: #fff; color: #111;
  font-family: "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace;
  font-size: 15px; line-height: 1.1; box-shadow: 0 1px 4px rgba(0, 0, 0, .25); }
.para .l { white-space: pre; min-height: 1.1em; }
.gap1 .l { margin-bottom: 1.1em; }
.gap2 .l { margin-bottom: 2.2em; }
.gap3 .l { margin-bottom: 3.3em; }
.gap4 .l { margin-bottom: 4.4em; }
.block { background: #f6f9fb; box-shadow: inset 3px 0 #9ab; }
.block .label { white-space: pre; min-height: 1.1em; color: #456; }
.footnote { box-shadow: inset 3px 0 #b9a; }
.comment { background: #fffbea; box-shadow: inset 3px 0 #cb6; }
.page-break { border-top: 1px dashed #999; margin: .6em 0; break-after: page; }
)css";

// Sheets of paper: 10 characters and 6 lines to the inch, a 12-point
// monospace font whose characters are 0.6 em wide. On paper each sheet is
// one page, with nothing around it.
constexpr std::string_view kSheetStyle = R"css(
:root { color-scheme: light; }
body { margin: 0; padding: 1.5em 0; background: #e8e8e8; }
.sheet { box-sizing: border-box; margin: 0 auto 1.5em; overflow: hidden; background: #fff;
  color: #111; box-shadow: 0 1px 4px rgba(0, 0, 0, .25);
  font-family: "Liberation Mono", "DejaVu Sans Mono", "Courier New", monospace;
  font-size: 12pt; line-height: 12pt; }
.sheet .l { white-space: pre; height: 12pt; }
.hdr, .ftr { color: #345; }
.rule, .note { color: #333; }
@media print {
  body { padding: 0; background: none; }
  .sheet { margin: 0; box-shadow: none; break-after: page; }
  .sheet:last-child { break-after: auto; }
  .field { background: none; }
}
)css";

std::string_view kindClass(CellKind kind) {
  switch (kind) {
    case CellKind::Leader: return "leader";
    case CellKind::Code: return "code";
    case CellKind::Field: return "field";
    case CellKind::NoteMark: return "ref";
    case CellKind::Text: break;
  }
  return "";
}

std::string classesOf(const Cell &cell) {
  std::string classes;
  for (const auto &a : kAttributes) {
    if ((cell.attributes & a.bit) != 0) {
      if (!classes.empty()) classes.push_back(' ');
      classes.append(a.cssClass);
    }
  }
  const std::string_view k = kindClass(cell.kind);
  if (!k.empty()) {
    if (!classes.empty()) classes.push_back(' ');
    classes.append(k);
  }
  return classes;
}

// The entity for a character that HTML gives a meaning to; empty for the
// others. Every piece of document text and every name goes through here.
std::string_view entityFor(char32_t ch) {
  switch (ch) {
    case U'&': return "&amp;";
    case U'<': return "&lt;";
    case U'>': return "&gt;";
    case U'"': return "&quot;";
    case U'\'': return "&#39;";
    default: return {};
  }
}

// The longest a cell's character takes: an entity of 6 bytes ("&quot;").
constexpr size_t kMaxEscapedCellBytes = 6;

char *writeEscaped(const Cell &cell, char *out) {
  const std::string_view entity = entityFor(cell.ch);
  if (entity.empty()) return encodeUtf8(cell.ch, out);
  return std::copy(entity.begin(), entity.end(), out);
}

std::string_view alignmentClass(Alignment alignment) {
  switch (alignment) {
    case Alignment::Centre: return "centre";
    case Alignment::Justify: return "justify";
    case Alignment::Left: break;
  }
  return "left";
}

}  // namespace

// Bytes of UTF-8: the characters to escape are all ASCII, so the bytes of
// other characters go out as they are.
void appendEscaped(std::string &out, std::string_view text) {
  for (char c : text) {
    const std::string_view entity = entityFor(static_cast<unsigned char>(c));
    if (entity.empty()) {
      out.push_back(c);
    } else {
      out.append(entity);
    }
  }
}

void HtmlFormat::beginDocument(const DocumentInfo &info) {
  PageBuilder::beginDocument(info);
  std::string &o = out_.text();
  o.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
  o.append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  o.append("<title>");
  appendEscaped(o, title_);
  o.append("</title>\n<style>");
  o.append(kTextStyle);
  if (paged()) {
    o.append(kSheetStyle);
    o.append("@page { size: ").append(settings().paper.cssWidth).append(" ");
    o.append(settings().paper.cssHeight).append("; margin: 0; }\n");
    o.append(".sheet { width: ").append(settings().paper.cssWidth).append("; height: ");
    o.append(settings().paper.cssHeight).append("; }\n");
  } else {
    o.append(kStyle);
  }
  o.append("</style>\n</head>\n<body>\n<main class=\"").append(paged() ? "sheets" : "page");
  o.append("\">\n");
}

void HtmlFormat::endDocument(const DocumentEnd &end) {
  PageBuilder::endDocument(end);
  out_.append("</main>\n</body>\n</html>\n");
}

// Cells with the same classes share one span; plain text needs none.
void HtmlFormat::writeLine(const std::vector<Cell> &line, std::string_view role) {
  std::string &o = out_.text();
  o.append("<div class=\"l");
  if (!role.empty()) o.append(" ").append(role);
  o.append("\">");
  size_t i = 0;
  while (i < line.size()) {
    const Cell &first = line[i];
    const std::string classes = classesOf(first);
    const auto sameLook = [&first](const Cell &c) {
      return c.attributes == first.attributes && c.kind == first.kind;
    };
    const auto runEnd =
        std::find_if_not(line.begin() + static_cast<long>(i) + 1, line.end(), sameLook);
    const auto end = static_cast<size_t>(runEnd - line.begin());
    if (!classes.empty()) o.append("<span class=\"").append(classes).append("\">");
    appendCells(o, line.data() + i, line.data() + end, kMaxEscapedCellBytes, writeEscaped);
    if (!classes.empty()) o.append("</span>");
    i = end;
  }
  o.append("</div>\n");
}

void HtmlFormat::writeSegment(const Segment &segment) {
  std::string &o = out_.text();
  o.append("<div class=\"para ").append(alignmentClass(segment.format->alignment));
  if (segment.blankLinesAfterEachLine > 0) {
    o.append(" gap").append(std::to_string(segment.blankLinesAfterEachLine));
  }
  o.append("\">\n");
  for (const auto &line : segment.lines) writeLine(line);
  o.append("</div>\n");
  out_.flushIfFull();
}

// The block's marker lines are the text page's, in the same columns, so
// that the block's text lines up with the body around it.
void HtmlFormat::writeBlockBegin(int32_t kind, int32_t variant, int column) {
  std::string &o = out_.text();
  o.append("<section class=\"block ").append(subdocumentClass(kind)).append("\">\n");
  writeMarker(column, blockBeginMarker(kind, variant));
}

void HtmlFormat::writeBlockEnd(int32_t kind, int32_t variant, int column) {
  writeMarker(column, blockEndMarker(kind, variant));
  out_.append("</section>\n");
}

void HtmlFormat::writeMarker(int column, std::string_view marker) {
  std::string &o = out_.text();
  o.append("<div class=\"l label\">").append(static_cast<size_t>(column), ' ');
  appendEscaped(o, marker);
  o.append("</div>\n");
}

void HtmlFormat::writePageBreak() { out_.append("<div class=\"page-break\"></div>\n"); }

namespace {

std::string_view roleClass(LineRole role) {
  switch (role) {
    case LineRole::Header: return "hdr";
    case LineRole::Footer: return "ftr";
    case LineRole::Note: return "note";
    case LineRole::Rule: return "rule";
    case LineRole::Body: break;
  }
  return "";
}

size_t widestLine(const Sheet &sheet) {
  size_t widest = 0;
  for (const SheetLine &line : sheet.lines) widest = std::max(widest, line.cells.size());
  return widest;
}

}  // namespace

// A sheet whose lines run past the paper's edge (a text area wider than the
// paper) is scaled down to fit, as a printer would.
void HtmlFormat::writeSheet(const Sheet &sheet) {
  std::string &o = out_.text();
  o.append("<section class=\"sheet\" aria-label=\"Page ").append(std::to_string(sheet.number));
  o.append("\"");
  const size_t widest = widestLine(sheet);
  const auto columns = static_cast<size_t>(settings().paper.columns);
  if (widest > columns) {
    const double zoom = static_cast<double>(columns) / static_cast<double>(widest);
    char style[160];
    std::snprintf(style, sizeof style,
                  " style=\"zoom: %.4f; width: calc(%.*s / %.4f); height: calc(%.*s / %.4f)\"",
                  zoom, static_cast<int>(settings().paper.cssWidth.size()),
                  settings().paper.cssWidth.data(), zoom,
                  static_cast<int>(settings().paper.cssHeight.size()),
                  settings().paper.cssHeight.data(), zoom);
    o.append(style);
  }
  o.append(">\n");
  for (const SheetLine &line : sheet.lines) writeLine(line.cells, roleClass(line.role));
  o.append("</section>\n");
  out_.flushIfFull();
}

}  // namespace m11view
