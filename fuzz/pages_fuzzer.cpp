// Fuzz target: document bytes through the document reader into the page
// views, the fixed-pitch text page and the HTML page, on the paper, page
// length and --show-codes that the control bytes choose (view_harness.h;
// byte 1: bit 0 the text page, bit 1 HTML).
//
// Beyond the sanitizers it checks what a reader of the pages relies on:
// valid UTF-8; no line of the text page wider than the paper unless the
// document's own text area is; an HTML page whose elements balance and
// whose text is escaped (html_check.h); and output that grows in
// proportion to what the document gave, with the factor that the page
// layout allows: every unit of the document (a character, a paragraph,
// a mark) makes at most 1 + 4 lines (4: the most blank lines that line
// spacing adds after a line), and on sheets each of those lines may start
// a sheet of its own holding at most a page's lines, the running header
// and footer repeated on it included. On sheets, every page-number field
// shows the number of the sheet it stands on (a builder of its own reads
// the sheets with the kind of every cell).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "event_census.h"
#include "page_builder.h"
#include "html_check.h"
#include "html_format.h"
#include "text_format.h"
#include "view_harness.h"

namespace {

using namespace m11fuzz;

constexpr uint8_t kTextView = 1, kHtmlView = 2;
constexpr uint64_t kLinesPerUnit = 1 + 4;
constexpr uint64_t kLinesBesides = 16;  // the document's own lines: a first empty sheet, say

uint64_t lineBound(const EventCensus &census, const ViewControl &control) {
  const uint64_t layoutLines = kLinesPerUnit * census.units() + kLinesBesides;
  if (control.pageLength == 0) return layoutLines;
  return layoutLines * static_cast<uint64_t>(std::max(control.pageLength, 24));
}

void checkTextPage(const std::string &page, const EventCensus &census, const ViewControl &control) {
  size_t lines = 0;
  for (size_t at = 0; at < page.size();) {
    size_t end = page.find('\n', at);
    if (end == std::string::npos) end = page.size();
    std::string line = page.substr(at, end - at);
    std::erase(line, '\f');  // a sheet's first line begins with its form feed
    const size_t width = codePoints(line);
    mustHold(width <= static_cast<size_t>(census.widestLine()), "text page: line wider than the paper",
             std::to_string(width) + " columns, at most " + std::to_string(census.widestLine()) +
                 ": " + line);
    ++lines;
    at = end + 1;
  }
  mustHold(lines <= lineBound(census, control), "text page: more lines than the document gives",
           std::to_string(lines) + " > " + std::to_string(lineBound(census, control)));
}

// Reads the sheets as a view is given them. A field's digits are those of
// its sheet's number; adjacent fields make one run of several copies, and
// a word longer than its line may cut a field, leaving part of it at the
// end of a line or the start of the next.
class SheetNumbers final : public m11view::PageBuilder {
 public:
  using PageBuilder::PageBuilder;

 protected:
  void writeSegment(const m11view::Segment &) override {}
  void writeBlockBegin(int32_t, int32_t, int) override {}
  void writeBlockEnd(int32_t, int32_t, int) override {}
  void writePageBreak() override {}
  void writeSheet(const m11view::Sheet &sheet) override {
    const std::string number = std::to_string(sheet.number);
    for (const m11view::SheetLine &line : sheet.lines) checkLine(line.cells, number);
  }

 private:
  static void checkLine(const std::vector<m11view::Cell> &cells, const std::string &number) {
    for (size_t at = 0; at < cells.size();) {
      if (cells[at].kind != m11view::CellKind::PageNumber) {
        ++at;
        continue;
      }
      std::string digits;
      const size_t begin = at;
      for (; at < cells.size() && cells[at].kind == m11view::CellKind::PageNumber; ++at) {
        digits.push_back(static_cast<char>(cells[at].ch));
      }
      std::string copies;
      while (copies.size() < digits.size() + 2 * number.size()) copies += number;
      const bool whole = digits.size() % number.size() == 0 && copies.starts_with(digits);
      const bool cut = (begin == firstGlyph(cells) || at == cells.size()) &&
                       copies.find(digits) != std::string::npos;
      mustHold(whole || cut, "a page-number field shows another sheet's number",
               digits + " on sheet " + number);
    }
  }
  static size_t firstGlyph(const std::vector<m11view::Cell> &cells) {
    size_t at = 0;
    while (at < cells.size() && cells[at] == m11view::kBlankCell) ++at;
    return at;
  }
};

void checkHtmlPage(const std::string &html, const EventCensus &census, const ViewControl &control) {
  codePoints(html);
  checkHtml(html);
  // A cell is at most one character with a span of its own around it
  // (about 40 bytes); a line adds its element; the head is fixed.
  const uint64_t bound =
      lineBound(census, control) * (static_cast<uint64_t>(census.widestLine()) * 48 + 64) + 16384;
  mustHold(html.size() <= bound, "HTML: output out of proportion to the document");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const ViewInput in = splitInput(data, size);
  const ViewControl &control = in.control;
  const m11view::PageSettings settings = control.pageSettings();
  EventCensus census(control.paper);
  CapturedOutput textOut, htmlOut;
  m11view::TextFormat text(textOut.buffer(), settings);
  m11view::HtmlFormat html(htmlOut.buffer(), settings);
  SheetNumbers numbers(settings);
  TeeHandler tee;
  tee.add(census);
  if (settings.pageLength > 0) tee.add(numbers);
  if (control.runs(kTextView)) tee.add(text);
  if (control.runs(kHtmlView)) tee.add(html);
  readInto(in, tee);
  if (control.runs(kTextView)) {
    mustHold(text.failure().empty(), "text page failed", text.failure());
    checkTextPage(textOut.take(), census, control);
  }
  if (control.runs(kHtmlView)) {
    mustHold(html.failure().empty(), "HTML failed", html.failure());
    checkHtmlPage(htmlOut.take(), census, control);
  }
  return 0;
}
