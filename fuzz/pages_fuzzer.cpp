// Fuzz target: document bytes through the document reader into the page
// writers, the fixed-pitch text page and the HTML page, on the paper, page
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
// shows the number of the sheet it stands on, or where a word too long
// for its line cut it at a sheet's end, of the sheet where it begins (a
// builder of its own reads the sheets with the kind of every cell).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "event_census.h"
#include "page_builder.h"
#include "html_check.h"
#include "html_writer.h"
#include "text_writer.h"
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
// end of a line or the start of the next. Such a field shows the number of
// the sheet where it begins, so the rest of a field cut at the end of a
// sheet's last line of the body, or of the notes, begins that stream's
// first line on the next sheet with digits of the sheet before: the digits
// a stream owes its next line are followed across sheets.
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
    // A header or footer is laid out for every sheet anew.
    owed(m11view::LineRole::Header).clear();
    owed(m11view::LineRole::Footer).clear();
    for (const m11view::SheetLine &line : sheet.lines) {
      if (firstGlyph(line.cells) == line.cells.size()) continue;  // nothing to cut or continue
      checkLine(line.cells, number, owed(line.role));
    }
  }

 private:
  // Adjacent page-number digits of a line, and whether they begin or end
  // what the line shows.
  struct Run {
    std::string digits;
    bool atLineStart, atLineEnd;
  };

  std::string &owed(m11view::LineRole role) { return owed_[static_cast<size_t>(role)]; }

  // `owed`: the digits of a field cut at the end of the stream's line
  // before, which this line must begin with; on return, those it owes the
  // next.
  static void checkLine(const std::vector<m11view::Cell> &cells, const std::string &number,
                        std::string &owed) {
    std::string owedBefore;
    owedBefore.swap(owed);
    for (size_t at = 0; at < cells.size();) {
      if (cells[at].kind != m11view::CellKind::PageNumber) {
        ++at;
        continue;
      }
      Run run{{}, at == firstGlyph(cells), false};
      for (; at < cells.size() && cells[at].kind == m11view::CellKind::PageNumber; ++at) {
        run.digits.push_back(static_cast<char>(cells[at].ch));
      }
      run.atLineEnd = at == cells.size();
      owed = checkRun(run, number, run.atLineStart ? owedBefore : std::string());
    }
  }

  // Checks a run and returns the digits that it owes the next line.
  static std::string checkRun(const Run &run, const std::string &number, const std::string &owed) {
    const size_t tail = std::min(owed.size(), run.digits.size());
    if (tail > 0 && run.digits.compare(0, tail, owed, 0, tail) == 0 &&
        (tail == owed.size() || run.atLineEnd)) {
      if (tail < owed.size()) return owed.substr(tail);  // the field goes on past this line too
      const std::string fields = run.digits.substr(tail);
      const bool startsFields = copiesOf(number, fields.size()).starts_with(fields);
      mustHold(startsFields && (fields.size() % number.size() == 0 || run.atLineEnd),
               "a page-number field shows another sheet's number",
               run.digits + " on sheet " + number + ", after the rest " + owed);
      return owedAfter(fields, number, run.atLineEnd);
    }
    const std::string copies = copiesOf(number, run.digits.size());
    const bool whole = run.digits.size() % number.size() == 0 && copies.starts_with(run.digits);
    const bool cut = (run.atLineStart || run.atLineEnd) && copies.find(run.digits) != std::string::npos;
    mustHold(whole || cut, "a page-number field shows another sheet's number",
             run.digits + " on sheet " + number);
    return copies.starts_with(run.digits) ? owedAfter(run.digits, number, run.atLineEnd) : std::string();
  }

  // What of the last of `fields` (copies of `number` from a field's
  // start) the next line holds, when the line's end cut it.
  static std::string owedAfter(const std::string &fields, const std::string &number, bool atLineEnd) {
    const size_t begun = fields.size() % number.size();
    return atLineEnd && begun > 0 ? number.substr(begun) : std::string();
  }
  // `number` repeated past `size` digits and two more copies, so that any
  // cut of a run of fields is found in it.
  static std::string copiesOf(const std::string &number, size_t size) {
    std::string copies;
    while (copies.size() < size + 2 * number.size()) copies += number;
    return copies;
  }
  static size_t firstGlyph(const std::vector<m11view::Cell> &cells) {
    size_t at = 0;
    while (at < cells.size() && cells[at] == m11view::kBlankCell) ++at;
    return at;
  }

  // By line role: the digits each stream of lines owes its next line.
  std::array<std::string, static_cast<size_t>(m11view::LineRole::Rule) + 1> owed_;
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
  m11view::TextWriter text(textOut.buffer(), settings);
  m11view::HtmlWriter html(htmlOut.buffer(), settings);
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
