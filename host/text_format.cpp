#include "text_format.h"

#include <cctype>
#include <string>
#include <vector>

#include "codes.h"

namespace m11view {
namespace {

// The UTF-8 of `ch`, as appendUtf8 writes it, at `out`; returns the end.
char *encodeUtf8(char32_t ch, char *out) {
  if (ch < 0x80) {
    *out++ = static_cast<char>(ch);
  } else if (ch < 0x800) {
    *out++ = static_cast<char>(0xC0 | (ch >> 6));
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (ch >> 12));
    *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

// A line's characters and its newline. The room for the longest encoding
// (3 bytes a character) is made once for the line, not checked byte by
// byte as push_back does.
void appendLine(std::string &text, const std::vector<Cell> &cells) {
  const size_t start = text.size();
  text.resize(start + 3 * cells.size() + 1);
  char *out = text.data() + start;
  for (const Cell &cell : cells) out = encodeUtf8(cell.ch, out);
  *out++ = '\n';
  text.resize(static_cast<size_t>(out - text.data()));
}

}  // namespace

std::string blockLabel(int32_t kind, int32_t variant) {
  std::string label(subdocumentName(kind));
  const std::string_view number = subdocumentNumber(variant);
  if (!number.empty()) label.append(" ").append(number);
  return label;
}

std::string blockBeginMarker(int32_t kind, int32_t variant) {
  return "[" + blockLabel(kind, variant) + "]";
}

std::string blockEndMarker(int32_t kind, int32_t variant) {
  std::string label = blockLabel(kind, variant);
  label[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(label[0])));
  return "[End of " + label + "]";
}

void TextFormat::writeSegment(const Segment &segment) {
  std::string &text = out_.text();
  for (const auto &line : segment.lines) {
    appendLine(text, line);
    text.append(static_cast<size_t>(segment.blankLinesAfterEachLine), '\n');
  }
  out_.flushIfFull();
}

void TextFormat::writeMarker(int column, std::string_view marker) {
  out_.text().append(static_cast<size_t>(column), ' ');
  out_.append(marker);
  out_.append('\n');
}

void TextFormat::writeBlockBegin(int32_t kind, int32_t variant, int column) {
  writeMarker(column, blockBeginMarker(kind, variant));
}

void TextFormat::writeBlockEnd(int32_t kind, int32_t variant, int column) {
  writeMarker(column, blockEndMarker(kind, variant));
}

void TextFormat::writePageBreak() { out_.append("\f\n"); }

// Sheets follow one another with a form feed, which starts the first line
// of every sheet after the first; within a sheet, blank lines place the
// footnotes and the footer at its foot.
void TextFormat::writeSheet(const Sheet &sheet) {
  std::string &text = out_.text();
  if (sheet.number > 1) text.push_back('\f');
  for (const SheetLine &line : sheet.lines) appendLine(text, line.cells);
  if (sheet.number > 1 && sheet.lines.empty()) text.push_back('\n');
  out_.flushIfFull();
}

}  // namespace m11view
