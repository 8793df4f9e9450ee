#include "html_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "block_markers.h"
#include "cell_text.h"
#include "codes.h"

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

constexpr std::string_view kindClass(CellKind kind) {
  switch (kind) {
    case CellKind::Leader: return "leader";
    case CellKind::Code: return "code";
    case CellKind::Field:
    case CellKind::PageNumber: return "field";
    case CellKind::NoteMark: return "ref";
    case CellKind::Text: break;
  }
  return "";
}

// The classes of a cell's look, separated by spaces, at `out`; returns the
// end, which is `out` itself for plain text.
char *writeClasses(const Cell &cell, char *out) {
  char *const start = out;
  const auto add = [&](std::string_view name) {
    if (out != start) *out++ = ' ';
    out = std::copy(name.begin(), name.end(), out);
  };
  for (const auto &a : kAttributes) {
    if ((cell.attributes & a.bit) != 0) add(a.cssClass);
  }
  const std::string_view k = kindClass(cell.kind);
  if (!k.empty()) add(k);
  return out;
}

// The longest the classes of a look take: every attribute and the longest
// kind, each after a space.
constexpr size_t kMaxClassesBytes = [] {
  size_t longestKind = 0;
  for (const CellKind kind : {CellKind::Text, CellKind::Leader, CellKind::Code, CellKind::Field,
                              CellKind::NoteMark, CellKind::PageNumber}) {
    longestKind = std::max(longestKind, kindClass(kind).size());
  }
  size_t bytes = longestKind;
  for (const auto &a : kAttributes) bytes += a.cssClass.size() + 1;
  return bytes;
}();

constexpr std::string_view kSpanOpen = "<span class=\"";
constexpr std::string_view kSpanOpenEnd = "\">";
constexpr std::string_view kSpanClose = "</span>";
constexpr size_t kMaxSpanBytes =
    kSpanOpen.size() + kMaxClassesBytes + kSpanOpenEnd.size() + kSpanClose.size();

// The entity for a character that HTML gives a meaning to; empty for the
// others. Every piece of document text and every name goes through here.
constexpr std::string_view entityFor(char32_t ch) {
  switch (ch) {
    case U'&': return "&amp;";
    case U'<': return "&lt;";
    case U'>': return "&gt;";
    case U'"': return "&quot;";
    case U'\'': return "&#39;";
    default: return {};
  }
}

// The same for the ASCII characters, looked up rather than searched for.
constexpr auto kAsciiEntities = [] {
  std::array<std::string_view, 0x80> entities{};
  for (char32_t c = 0; c < entities.size(); ++c) entities[c] = entityFor(c);
  return entities;
}();

// The longest a cell's character takes: an entity of 6 bytes ("&quot;").
constexpr size_t kMaxEscapedCellBytes = 6;

// What sets a cell's classes, in one number.
constexpr uint32_t lookOf(const Cell &cell) {
  return uint32_t{cell.attributes} << 8 | static_cast<uint8_t>(cell.kind);
}

#if defined(__SSE2__)
// Bytes of 0xFF where `bytes` holds a character that entityFor escapes.
// '&' and '\'' differ only in the lowest bit, '<' and '>' only in the
// second, so three comparisons do.
__m128i entityBytes(__m128i bytes) {
  const auto is = [](__m128i b, char c) { return _mm_cmpeq_epi8(b, _mm_set1_epi8(c)); };
  return _mm_or_si128(_mm_or_si128(is(_mm_or_si128(bytes, _mm_set1_epi8(1)), '\''),
                                   is(_mm_or_si128(bytes, _mm_set1_epi8(2)), '>')),
                      is(bytes, '"'));
}
#endif

// Writes at `out` the characters of the cells from `first` on, one byte
// each, as long as they are ASCII characters without an entity and of the
// look of `look`; returns how many it wrote, and may write up to
// kCellsAtATime bytes more. Most lines are one such run, and most of the
// runs of the others.
size_t writePlainCells(const Cell *first, const Cell *last, const Cell &look, char *out) {
  const Cell space{U' ', look.kind, look.attributes};
#if defined(__SSE2__)
  // Most blocks are plain throughout, which takes fewer instructions to
  // find than where the first cell that is not lies.
  const __m128i lookPair = CellBlock::lookPair(look);
  return writeWhilePlain(first, last, space, out, [&](const CellBlock &block, __m128i bytes) {
    const __m128i notPlain = _mm_or_si128(bytes, entityBytes(bytes));
    if (!anyHighByte(notPlain) && !anyBit(block.lookDifferences(lookPair))) return 0u;
    return static_cast<uint32_t>(_mm_movemask_epi8(notPlain)) | block.otherLookCells(lookPair);
  });
#else
  return writeWhilePlain(first, last, space, out, [&look](const Cell &cell) {
    return cell.ch >= 0x80 || !kAsciiEntities[cell.ch].empty() || lookOf(cell) != lookOf(look);
  });
#endif
}

// A cell's character, escaped, at `out`; returns the end.
char *writeEscaped(const Cell &cell, char *out) {
  if (cell.ch >= 0x80) return encodeUtf8(cell.ch, out);
  const std::string_view entity = kAsciiEntities[cell.ch];
  if (entity.empty()) {
    *out++ = static_cast<char>(cell.ch);
    return out;
  }
  return std::copy(entity.begin(), entity.end(), out);
}

// The opening tag of the span of `look`'s classes at `out`, written straight
// into the room made for it; returns its end, which is `out` itself for
// plain text, which has no span.
char *openSpan(const Cell &look, char *out) {
  char *const classes = std::copy(kSpanOpen.begin(), kSpanOpen.end(), out);
  char *const classesEnd = writeClasses(look, classes);
  if (classesEnd == classes) return out;
  return std::copy(kSpanOpenEnd.begin(), kSpanOpenEnd.end(), classesEnd);
}

// The cells [first, last) as runs of one look in their spans, in one pass.
// Each run starts with room for its span and for the rest of the line at
// its longest, which the room left by the runs before it mostly holds.
void appendRuns(std::string &o, const Cell *first, const Cell *last) {
  size_t used = o.size();
  for (const Cell *cell = first; cell != last;) {
    const size_t room = used + kMaxSpanBytes + kCellsAtATime +
                        kMaxEscapedCellBytes * static_cast<size_t>(last - cell);
    if (o.size() < room) o.resize(room);
    const Cell &look = *cell;
    char *const start = o.data() + used;
    char *out = openSpan(look, start);
    const bool spanned = out != start;
    while (cell != last) {
      const size_t plain = writePlainCells(cell, last, look, out);
      cell += plain;
      out += plain;
      // A cell that is not plain, and those after it of the look up to a
      // block's worth, one at a time, so that a run dense with such cells
      // costs little more than without blocks.
      const Cell *const end = cell + std::min(static_cast<size_t>(last - cell), kCellsAtATime);
      for (; cell != end && lookOf(*cell) == lookOf(look); ++cell) out = writeEscaped(*cell, out);
      if (cell != end) break;
    }
    if (spanned) out = std::copy(kSpanClose.begin(), kSpanClose.end(), out);
    used = static_cast<size_t>(out - o.data());
  }
  o.resize(used);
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

void HtmlWriter::beginDocument(const DocumentInfo &info) {
  PageBuilder::beginDocument(info);
  std::string &o = out_.text();
  o.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
  o.append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  o.append("<title>");
  appendEscaped(o, info.title);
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

void HtmlWriter::endDocument(const DocumentEnd &end) {
  PageBuilder::endDocument(end);
  out_.append("</main>\n</body>\n</html>\n");
}

// Cells with the same classes share one span; plain text needs none.
void appendHtmlLine(std::string &o, const std::vector<Cell> &line, std::string_view role) {
  o.append("<div class=\"l");
  if (!role.empty()) o.append(" ").append(role);
  o.append("\">");
  appendRuns(o, line.data(), line.data() + line.size());
  o.append("</div>\n");
}

void HtmlWriter::writeSegment(const Segment &segment) {
  std::string &o = out_.text();
  o.append("<div class=\"para ").append(alignmentClass(segment.format->alignment));
  if (segment.blankLinesAfterEachLine > 0) {
    o.append(" gap").append(std::to_string(segment.blankLinesAfterEachLine));
  }
  o.append("\">\n");
  for (const auto &line : segment.lines) appendHtmlLine(o, line);
  o.append("</div>\n");
  out_.flushIfFull();
}

// The block's marker lines are the text page's, in the same columns, so
// that the block's text lines up with the body around it.
void HtmlWriter::writeBlockBegin(int32_t kind, int32_t variant, int column) {
  std::string &o = out_.text();
  o.append("<section class=\"block ").append(subdocumentClass(kind)).append("\">\n");
  writeMarker(column, blockBeginMarker(kind, variant));
}

void HtmlWriter::writeBlockEnd(int32_t kind, int32_t variant, int column) {
  writeMarker(column, blockEndMarker(kind, variant));
  out_.append("</section>\n");
}

void HtmlWriter::writeMarker(int column, std::string_view marker) {
  std::string &o = out_.text();
  o.append("<div class=\"l label\">").append(static_cast<size_t>(column), ' ');
  appendEscaped(o, marker);
  o.append("</div>\n");
}

void HtmlWriter::writePageBreak() { out_.append("<div class=\"page-break\"></div>\n"); }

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
void HtmlWriter::writeSheet(const Sheet &sheet) {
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
  for (const SheetLine &line : sheet.lines) appendHtmlLine(o, line.cells, roleClass(line.role));
  o.append("</section>\n");
  out_.flushIfFull();
}

}  // namespace m11view
