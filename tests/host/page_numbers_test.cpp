// Page-number fields on sheets: every field shows the number of the sheet
// it is printed on, in the body, in a footnote (also where the note goes
// on at the foot of the next sheet), in a header or footer, at the top of
// a sheet that the line started, with double spacing, and where the number
// gains a digit. Driven by document events directly; the sheets are read
// as the page builder hands them to a writer, with the kind of every cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "codes.h"
#include "m11_format.h"
#include "page_builder.h"
#include "utf8.h"

namespace m11view {
namespace {

constexpr auto kColumn = static_cast<int32_t>(m11_format::kTwipsPerColumn);

class SheetRecorder final : public PageBuilder {
 public:
  explicit SheetRecorder(int pageLength) : PageBuilder(settingsFor(pageLength)) {}
  std::vector<Sheet> sheets;

 protected:
  void writeSegment(const Segment &) override {}
  void writeBlockBegin(int32_t, int32_t, int) override {}
  void writeBlockEnd(int32_t, int32_t, int) override {}
  void writePageBreak() override {}
  void writeSheet(const Sheet &sheet) override { sheets.push_back(sheet); }

 private:
  static PageSettings settingsFor(int pageLength) {
    PageSettings settings;
    settings.pageLength = pageLength;
    return settings;
  }
};

// A document as events: `text` is a paragraph, '#' a page-number field,
// '{' and '}' open and close a footnote, '[' and ']' a header, '(' and ')'
// a footer; '|' ends a paragraph.
struct Events {
  int32_t right = 40;  // the right margin's column
  int32_t spacing = kSingleSpacing;

  void play(PageBuilder &page, const std::string &text) const {
    ParagraphFormat format;
    format.marginRight = right * kColumn;
    format.lineSpacing = spacing;
    page.beginDocument({});
    page.beginParagraph(format);
    std::string run;
    const auto flush = [&] {
      if (!run.empty()) page.text(run, 0);
      run.clear();
    };
    for (const char c : text) {
      const auto item = [&](const std::function<void()> &f) {
        flush();
        f();
      };
      switch (c) {
        case '#': item([&] { page.special(Special::PageNumber, 0, 0); }); break;
        case '{': item([&] { page.beginSubdocument(kFootnoteKind, 0); }); break;
        case '[': item([&] { page.beginSubdocument(kHeaderKind, 0); }); break;
        case '(': item([&] { page.beginSubdocument(kFooterKind, 0); }); break;
        case '}':
        case ']':
        case ')': item([&] { page.endSubdocument(); }); break;
        case '|':
          item([&] {
            page.endParagraph(true);
            page.beginParagraph(format);
          });
          break;
        default: run.push_back(c);
      }
    }
    flush();
    page.endParagraph(true);
    page.endDocument({});
  }
};

size_t widthOf(const std::vector<Cell> &cells) { return cells.size(); }

std::string textOf(const std::vector<Cell> &cells) {
  std::string out;
  for (const Cell &c : cells) appendUtf8(out, c.ch);
  return out;
}

// Every run of page-number digits on the sheet, with the line it stands on.
struct Field {
  std::string digits;
  std::string line;
  size_t width;
};
std::vector<Field> fieldsOf(const Sheet &sheet) {
  std::vector<Field> fields;
  for (const SheetLine &line : sheet.lines) {
    bool inField = false;
    for (const Cell &c : line.cells) {
      if (c.kind == CellKind::PageNumber && !inField) fields.push_back({"", textOf(line.cells), widthOf(line.cells)});
      if (c.kind == CellKind::PageNumber) appendUtf8(fields.back().digits, c.ch);
      inField = c.kind == CellKind::PageNumber;
    }
  }
  return fields;
}

std::string repeat(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct NumberCase {
  const char *what;
  std::string document;
  int pageLength;
  Events events = {};
  int fieldsAtLeast = 1;  // how many fields the sheets show in all
};

TEST(PageNumbers, EveryFieldShowsTheNumberOfItsSheet) {
  std::string lines, footnoted, doubled, longNote, tenPages, header;
  for (int i = 1; i <= 60; ++i) lines += "Line " + std::to_string(i) + " is on page #|";
  // The line with a note's mark needs room for the note's first line too.
  for (int i = 1; i <= 40; ++i) footnoted += "Mark" + std::string(i % 7 == 0 ? "{note on #}" : "") + " #|";
  for (int i = 1; i <= 30; ++i) doubled += "Double " + std::to_string(i) + " on #|";
  longNote = "Body #{" + repeat("note # ", 60) + "}|" + repeat("after #|", 30);
  // One paragraph over ten sheets and more: the number gains a digit.
  tenPages = repeat("word on # ", 400);
  header = "[Head #]" + repeat("Body #|", 70) + "(Foot #)";
  const NumberCase cases[] = {
      {"body lines, one paragraph each", lines, 30, {}, 60},
      {"body lines whose notes push them to the next sheet", footnoted, 30, {}, 45},
      {"double spacing", doubled, 30, {40, 2 * kSingleSpacing}, 30},
      {"a footnote that goes on at the foot of the next sheet", longNote, 30, {}, 90},
      {"one long paragraph over more than nine sheets", tenPages, 24, {20}, 400},
      {"headers, footers and short pages without margins", header, 12, {}, 70},
  };
  for (const NumberCase &c : cases) {
    SheetRecorder page(c.pageLength);
    c.events.play(page, c.document);
    ASSERT_FALSE(page.sheets.empty()) << c.what;
    size_t total = 0;
    for (const Sheet &sheet : page.sheets) {
      for (const Field &f : fieldsOf(sheet)) {
        const std::string number = std::to_string(sheet.number);
        // Adjacent fields make one run: so many copies of the number.
        EXPECT_EQ(f.digits, repeat(number, static_cast<int>(f.digits.size() / number.size())))
            << c.what << ": sheet " << sheet.number << ": " << f.line;
        EXPECT_LE(f.width, static_cast<size_t>(c.events.right)) << c.what << ": " << f.line;
        ++total;
      }
    }
    EXPECT_GE(total, static_cast<size_t>(c.fieldsAtLeast)) << c.what;
  }
}

// A word too long for its line cuts its field in two: the field's digits,
// read in order across its lines and sheets, are the number of the sheet
// where it begins, once. Each field here begins on the line of the
// "abcd" before it.
TEST(PageNumbers, AFieldThatAWordTooLongCutShowsItsNumberOnce) {
  const struct {
    const char *what;
    std::string document;
  } cases[] = {
      {"a paragraph over more than nine sheets", repeat("abcd# ", 200)},
      {"a footnote over sheets ten and on", repeat("b|", 130) + "Body{" + repeat("abcd# ", 60) + "}"},
  };
  for (const auto &c : cases) {
    SheetRecorder page(12);
    Events{5}.play(page, c.document);
    ASSERT_GT(page.sheets.size(), 10u) << c.what;
    std::string digits, numbers;
    for (const Sheet &sheet : page.sheets) {
      for (const SheetLine &line : sheet.lines) {
        const std::string text = textOf(line.cells);
        for (size_t at = 0; (at = text.find("abcd", at)) != std::string::npos; at += 4) {
          numbers += std::to_string(sheet.number);
        }
        for (const Cell &cell : line.cells) {
          if (cell.kind == CellKind::PageNumber) appendUtf8(digits, cell.ch);
        }
      }
    }
    EXPECT_EQ(digits, numbers) << c.what;
  }
}

// A field that a word too long for its line cuts at the last line of a
// sheet ends at the first line of the next, and shows the number of the
// sheet where it begins: in the body, in a footer too tall to repeat
// (shown once where it stands, among the body lines), and in a footnote
// that goes on at the foot of the next sheet.
TEST(PageNumbers, AFieldCutAtTheEndOfASheetShowsTheNumberOfThatSheet) {
  const struct {
    const char *what;
    std::string document;
    int sheet;  // where the field begins
    LineRole role;
    std::string lastLine, nextSheetsFirstLine;
  } cases[] = {
      {"a body line", repeat("b|", 119) + "abcd#", 10, LineRole::Body, "abcd1", "0"},
      {"a footer too tall to repeat", repeat("b|", 118) + "(abcd#|x|x|x)", 10, LineRole::Body,
       "abcd1", "0"},
      {"a footnote", repeat("b|", 134) + "Body{" + repeat("abcd# ", 30) + "}|after", 12,
       LineRole::Note, "abcd1", "2"},
  };
  // The lines of `role` with something to show.
  const auto linesOf = [](const Sheet &sheet, LineRole role) {
    std::vector<std::vector<Cell>> lines;
    for (const SheetLine &line : sheet.lines) {
      if (line.role == role && !line.cells.empty()) lines.push_back(line.cells);
    }
    return lines;
  };
  const auto digitsOf = [](const std::vector<Cell> &cells) {
    std::string digits;
    for (const Cell &c : cells) {
      if (c.kind == CellKind::PageNumber) appendUtf8(digits, c.ch);
    }
    return digits;
  };
  for (const auto &c : cases) {
    SheetRecorder page(12);
    Events{5}.play(page, c.document);
    ASSERT_GT(page.sheets.size(), static_cast<size_t>(c.sheet)) << c.what;
    const auto last = linesOf(page.sheets[static_cast<size_t>(c.sheet - 1)], c.role);
    const auto next = linesOf(page.sheets[static_cast<size_t>(c.sheet)], c.role);
    ASSERT_FALSE(last.empty() || next.empty()) << c.what;
    EXPECT_EQ(textOf(last.back()), c.lastLine) << c.what;
    EXPECT_EQ(textOf(next.front()), c.nextSheetsFirstLine) << c.what;
    EXPECT_EQ(digitsOf(last.back()) + digitsOf(next.front()), std::to_string(c.sheet)) << c.what;
  }
}

// The case of the report that showed the fault: sheet 2 begins with the
// line that did not fit on sheet 1, and shows 2.
TEST(PageNumbers, TheLineThatStartsASheetShowsItsNumber) {
  std::string lines;
  for (int i = 1; i <= 60; ++i) lines += "Line " + std::to_string(i) + " is on page #|";
  SheetRecorder page(30);
  Events{}.play(page, lines);
  ASSERT_GE(page.sheets.size(), 2u);
  const auto &second = page.sheets[1].lines;
  const auto first = std::find_if(second.begin(), second.end(),
                                  [](const SheetLine &l) { return !l.cells.empty(); });
  ASSERT_NE(first, second.end());
  EXPECT_EQ(textOf(first->cells), "Line 25 is on page 2");
}

}  // namespace
}  // namespace m11view
