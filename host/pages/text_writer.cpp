#include "text_writer.h"

#include <string>
#include <vector>

#include "block_markers.h"
#include "cell_text.h"
#include "codes.h"

namespace m11view {
namespace {

// A line's characters and its newline, in room made for the line alone:
// room for a whole sheet would be cleared with one long memset, which
// costs more than making room line by line.
void appendLine(std::string &text, const std::vector<Cell> &cells) {
  appendWritten(text, cells.size() * kMaxUtf8Bytes + kCellsAtATime + 1, [&cells](char *out) {
    out = writeUtf8(cells.data(), cells.data() + cells.size(), out);
    *out++ = '\n';
    return out;
  });
}

}  // namespace

void TextWriter::writeSegment(const Segment &segment) {
  std::string &text = out_.text();
  for (const auto &line : segment.lines) {
    appendLine(text, line);
    text.append(static_cast<size_t>(segment.blankLinesAfterEachLine), '\n');
  }
  out_.flushIfFull();
}

void TextWriter::writeMarker(int column, std::string_view marker) {
  out_.text().append(static_cast<size_t>(column), ' ');
  out_.append(marker);
  out_.append('\n');
}

void TextWriter::writeBlockBegin(int32_t kind, int32_t variant, int column) {
  writeMarker(column, blockBeginMarker(kind, variant));
}

void TextWriter::writeBlockEnd(int32_t kind, int32_t variant, int column) {
  writeMarker(column, blockEndMarker(kind, variant));
}

void TextWriter::writePageBreak() { out_.append("\f\n"); }

// Sheets follow one another with a form feed, which starts the first line
// of every sheet after the first; within a sheet, blank lines place the
// footnotes and the footer at its foot.
void TextWriter::writeSheet(const Sheet &sheet) {
  std::string &text = out_.text();
  if (sheet.number > 1) text.push_back('\f');
  for (const SheetLine &line : sheet.lines) appendLine(text, line.cells);
  if (sheet.number > 1 && sheet.lines.empty()) text.push_back('\n');
  out_.flushIfFull();
}

}  // namespace m11view
