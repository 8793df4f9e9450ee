#include "html_format.h"

#include "codes.h"
#include "utf8.h"
#include "text_format.h"

namespace m11view {
namespace {

// The line height is fixed so that blank lines of line spacing and the
// empty lines of the page keep the rhythm of the text page.
constexpr std::string_view kStyle = R"css(
:root { color-scheme: light; }
body { margin: 0; padding: 1.5em; background: #e8e8e8; }
.page { display: inline-block; min-width: 80ch; padding: 2em 3ch; background: #fff; color: #111;
  font-family: "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace;
  font-size: 15px; line-height: 1.25; box-shadow: 0 1px 4px rgba(0, 0, 0, .25); }
.para .l { white-space: pre; min-height: 1.25em; }
.gap1 .l { margin-bottom: 1.25em; }
.gap2 .l { margin-bottom: 2.5em; }
.gap3 .l { margin-bottom: 3.75em; }
.gap4 .l { margin-bottom: 5em; }
.b { font-weight: bold; }
.i { font-style: italic; }
.u { text-decoration: underline; }
.s { text-decoration: line-through; }
.u.s { text-decoration: underline line-through; }
.g { }
.leader { color: #666; }
.field { background: #eef3ff; }
.code { color: #8a2be2; background: #f7f0ff; }
.block { margin: .25em 0; border-left: 3px solid #9ab; background: #f6f9fb; }
.block .label { white-space: pre; font-size: .8em; color: #456; padding-left: 1ch; }
.footnote { border-left-color: #b9a; }
.comment { border-left-color: #cb6; background: #fffbea; }
.page-break { border-top: 1px dashed #999; margin: .6em 0; break-after: page; }
)css";

std::string_view kindClass(CellKind kind) {
  switch (kind) {
    case CellKind::Leader: return "leader";
    case CellKind::Code: return "code";
    case CellKind::Field: return "field";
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

void appendEscapedChar(std::string &out, char32_t ch) {
  switch (ch) {
    case U'&': out.append("&amp;"); break;
    case U'<': out.append("&lt;"); break;
    case U'>': out.append("&gt;"); break;
    case U'"': out.append("&quot;"); break;
    case U'\'': out.append("&#39;"); break;
    default: appendUtf8(out, ch);
  }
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

void appendEscaped(std::string &out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&quot;"); break;
      case '\'': out.append("&#39;"); break;
      default: out.push_back(c);
    }
  }
}

void HtmlFormat::beginDocument(const DocumentInfo &) {
  std::string &o = out_.text();
  o.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
  o.append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  o.append("<title>");
  appendEscaped(o, title_);
  o.append("</title>\n<style>");
  o.append(kStyle);
  o.append("</style>\n</head>\n<body>\n<main class=\"page\">\n");
}

void HtmlFormat::endDocument(const DocumentEnd &end) {
  PageBuilder::endDocument(end);
  out_.append("</main>\n</body>\n</html>\n");
}

// Cells with the same classes share one span; plain text needs none.
void HtmlFormat::writeLine(const std::vector<Cell> &line) {
  std::string &o = out_.text();
  o.append("<div class=\"l\">");
  size_t i = 0;
  while (i < line.size()) {
    const std::string classes = classesOf(line[i]);
    size_t end = i + 1;
    while (end < line.size() && line[end].attributes == line[i].attributes &&
           line[end].kind == line[i].kind) {
      ++end;
    }
    if (!classes.empty()) o.append("<span class=\"").append(classes).append("\">");
    for (size_t k = i; k < end; ++k) appendEscapedChar(o, line[k].ch);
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

void HtmlFormat::writeBlockBegin(int32_t kind, int32_t variant, int column) {
  std::string &o = out_.text();
  o.append("<section class=\"block ").append(subdocumentClass(kind)).append("\">\n");
  o.append("<div class=\"label\">").append(static_cast<size_t>(column), ' ');
  appendEscaped(o, blockLabel(kind, variant));
  o.append("</div>\n");
}

void HtmlFormat::writeBlockEnd(int32_t, int32_t, int) { out_.append("</section>\n"); }

void HtmlFormat::writePageBreak() { out_.append("<div class=\"page-break\"></div>\n"); }

}  // namespace m11view
