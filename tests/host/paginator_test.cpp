// The paginator on its own: body lines, notes and running headers in,
// sheets out. Sheets are written as text, one string per sheet, lines
// ending in '\n'; pages of 10 lines have no top or bottom margin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paginator.h"
#include "utf8.h"

namespace {

using m11view::Cell;
using m11view::CellKind;
using m11view::Paginator;
using m11view::Running;
using m11view::RunningKind;
using m11view::RunningPiece;
using m11view::Sheet;

// A line of text; '*' is a footnote's reference mark.
std::vector<Cell> line(const std::string &text) {
  std::vector<Cell> cells;
  for (size_t at = 0; at < text.size();) {
    const char32_t c = m11view::nextUtf8(text, at);
    cells.push_back(Cell{c, c == U'*' ? CellKind::NoteMark : CellKind::Text, 0});
  }
  return cells;
}

// A header or footer of one line; '#' stands for the page number.
Running running(const std::string &text) {
  RunningPiece piece;
  piece.format.marginRight = 40 * 144;
  for (char c : text) {
    if (c == '#') {
      piece.text.addPageNumber(0);
    } else {
      piece.text.addCharacters(std::string(1, c), CellKind::Text, 0);
    }
  }
  return {piece};
}

class Pages : public ::testing::Test {
 protected:
  explicit Pages(int length = 10)
      : pages(length, [this](const Sheet &s) {
          std::string text;
          for (const auto &l : s.lines) {
            for (const Cell &c : l.cells) m11view::appendUtf8(text, c.ch);
            text += "\n";
          }
          sheets.push_back(text);
          EXPECT_EQ(s.number, static_cast<int>(sheets.size()));
        }) {}

  void body(int from, int to) {
    for (int i = from; i <= to; ++i) pages.addBodyLine(line("b" + std::to_string(i)));
  }
  static std::string lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "b" + std::to_string(i) + "\n";
    return s;
  }

  std::vector<std::string> sheets;
  Paginator pages;
};

TEST_F(Pages, BodyLinesFillAPageAndGoOnOnTheNext) {
  body(1, 13);
  pages.finish();
  EXPECT_EQ(sheets, (std::vector<std::string>{lines(1, 10), lines(11, 13)}));
}

TEST_F(Pages, AnEmptyDocumentIsOneBlankSheet) {
  pages.finish();
  EXPECT_EQ(sheets, std::vector<std::string>{""});
}

TEST_F(Pages, APageBreakStartsAPageButMakesNoBlankOne) {
  pages.pageBreak();  // at the top of the first page
  body(1, 2);
  pages.pageBreak();
  pages.pageBreak();  // at the top of the second
  body(3, 3);
  pages.finish();
  EXPECT_EQ(sheets, (std::vector<std::string>{lines(1, 2), lines(3, 3)}));
}

// A header takes its lines and a blank line; the footer stands at the
// foot; both carry the page's number.
TEST_F(Pages, HeadersAndFootersStandOnEveryPageWithItsNumber) {
  ASSERT_TRUE(pages.defineRunning(RunningKind::Header, 0, running("Head #")));
  ASSERT_TRUE(pages.defineRunning(RunningKind::Footer, 0, running("- # -")));
  body(1, 8);
  pages.finish();
  EXPECT_EQ(sheets, (std::vector<std::string>{"Head 1\n\n" + lines(1, 6) + "\n- 1 -\n",
                                              "Head 2\n\n" + lines(7, 8) + "\n\n\n\n\n- 2 -\n"}));
}

// A header defined on a page stands on that page and the later ones.
TEST_F(Pages, AHeaderDefinedMidDocumentStartsOnItsPage) {
  body(1, 12);
  ASSERT_TRUE(pages.defineRunning(RunningKind::Header, 0, running("H")));
  body(13, 22);
  pages.finish();
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0], lines(1, 10));
  EXPECT_EQ(sheets[1], "H\n\n" + lines(11, 18));
  EXPECT_EQ(sheets[2], "H\n\n" + lines(19, 22));
}

TEST_F(Pages, HeaderNumbersChooseOddAndEvenPages) {
  struct Case {
    const char *why;
    std::vector<int> numbers;  // defined, in this order
    std::string odd, even;     // the header on page 1 and page 2
  };
  for (const Case &c : {Case{"1 and 2: odd and even", {1, 2}, "n1", "n2"},
                        Case{"1 alone stands on every page", {1}, "n1", "n1"},
                        Case{"2 alone on even pages only", {2}, "", "n2"},
                        Case{"none on every page", {0}, "n0", "n0"},
                        Case{"a number beats none", {0, 1, 2}, "n1", "n2"}}) {
    sheets.clear();
    Paginator p(10, [&](const Sheet &s) {
      std::string first;
      if (!s.lines.empty()) {
        for (const Cell &cell : s.lines[0].cells) m11view::appendUtf8(first, cell.ch);
      }
      sheets.push_back(first);
    });
    for (int n : c.numbers) p.defineRunning(RunningKind::Header, n, running("n" + std::to_string(n)));
    for (int i = 0; i < 12; ++i) p.addBodyLine(line("x"));
    p.finish();
    ASSERT_EQ(sheets.size(), 2u) << c.why;
    EXPECT_EQ(sheets[0], c.odd.empty() ? "x" : c.odd) << c.why;
    EXPECT_EQ(sheets[1], c.even.empty() ? "x" : c.even) << c.why;
  }
}

TEST_F(Pages, AHeaderTallerThanAThirdOfThePageIsRefused) {
  Running tall = running("a");
  for (int i = 0; i < 3; ++i) tall.push_back(tall[0]);
  EXPECT_FALSE(pages.defineRunning(RunningKind::Header, 0, tall));
  EXPECT_TRUE(pages.defineRunning(RunningKind::Header, 0, running("a")));
}

// A note stands at the foot of the page on which its mark stands, under a
// rule; the body gives way to it.
TEST_F(Pages, ANoteStandsAtTheFootOfThePageOfItsMark) {
  body(1, 2);
  pages.addNote({line("n1"), line("n2")}, 2, 1, 1);
  pages.addBodyLine(line("m*"));
  body(3, 10);
  pages.finish();
  ASSERT_EQ(sheets.size(), 2u);
  std::string ruleText = "  ";
  for (int i = 0; i < 20; ++i) ruleText += "─";
  EXPECT_EQ(sheets[0], lines(1, 2) + "m*\n" + lines(3, 6) + ruleText + "\nn1\nn2\n");
  EXPECT_EQ(sheets[1], lines(7, 10));
}

// A line whose note does not begin on the page goes to the next page with
// it; a note longer than what is left continues at the next page's foot.
TEST_F(Pages, ANoteThatDoesNotFitContinuesOnTheNextPage) {
  body(1, 5);
  std::vector<std::vector<Cell>> note;
  for (int i = 1; i <= 6; ++i) note.push_back(line("n" + std::to_string(i)));
  pages.addNote(note, 0, 1, 1);
  pages.addBodyLine(line("m*"));
  body(6, 9);
  pages.finish();
  ASSERT_EQ(sheets.size(), 2u);
  std::string rule;
  for (int i = 0; i < 20; ++i) rule += "─";
  EXPECT_EQ(sheets[0], lines(1, 5) + "m*\n" + rule + "\nn1\nn2\nn3\n");
  EXPECT_EQ(sheets[1], lines(6, 9) + "\n\n" + rule + "\nn4\nn5\nn6\n");
}

// A note that goes on past the page of the last body line goes on at the
// foot of a sheet of its own: the end of the document puts no more on the
// page than it holds.
TEST_F(Pages, ANoteThatDoesNotFitOnTheLastPageGoesOnOnANewOne) {
  body(1, 5);
  std::vector<std::vector<Cell>> note;
  for (int i = 1; i <= 6; ++i) note.push_back(line("n" + std::to_string(i)));
  pages.addNote(note, 0, 1, 1);
  pages.addBodyLine(line("m*"));
  pages.finish();
  ASSERT_EQ(sheets.size(), 2u);
  std::string rule;
  for (int i = 0; i < 20; ++i) rule += "─";
  EXPECT_EQ(sheets[0], lines(1, 5) + "m*\n" + rule + "\nn1\nn2\nn3\n");
  EXPECT_EQ(sheets[1], "\n\n\n\n\n\n" + rule + "\nn4\nn5\nn6\n");
}

// Marks side by side in one line: every note they stand for goes to the
// foot of that page, not only the first.
TEST_F(Pages, NotesWhoseMarksStandSideBySideShareThePageOfTheirLine) {
  pages.addNote({line("a")}, 0, 1, 1);
  pages.addNote({line("b")}, 0, 1, 1);
  pages.addBodyLine(line("m**"));
  body(1, 12);
  pages.finish();
  ASSERT_EQ(sheets.size(), 2u);
  std::string rule;
  for (int i = 0; i < 20; ++i) rule += "─";
  EXPECT_EQ(sheets[0], "m**\n" + lines(1, 6) + rule + "\na\nb\n");
  EXPECT_EQ(sheets[1], lines(7, 12));
}

// The reader of marks, line after line: the lengths of the waiting notes'
// marks tell marks side by side apart ("²³": notes 2 and 3, or note 23).
TEST(NoteMarks, AreReadByTheLengthsOfTheWaitingNotesMarks) {
  struct Case {
    const char *why;
    std::vector<size_t> markCells;  // of the waiting notes, in order
    std::vector<std::string> lines;
    std::vector<int> begun;  // notes whose marks begin in each line
  };
  for (const Case &c : {
           Case{"marks of one cell side by side", {1, 1, 1}, {"m**", "k*"}, {2, 1}},
           Case{"a mark of two cells is one note's", {2, 2}, {"m**", "k**"}, {1, 1}},
           Case{"a mark of two cells after one of one", {1, 2}, {"m***"}, {2}},
           Case{"a mark cut at the line's end belongs to the line where it begins",
                {2, 1, 1}, {"m*", "*x*", "y*"}, {1, 1, 1}},
           Case{"a line without marks refers to no note", {1}, {"plain", "m*"}, {0, 1}},
           Case{"marks with no note waiting are passed over", {1}, {"m**", "k*"}, {1, 0}},
       }) {
    m11view::NoteMarkReader reader;
    std::vector<size_t> waiting = c.markCells;
    std::vector<int> begun;
    for (const std::string &text : c.lines) {
      const auto lengthOf = [&](size_t i) { return waiting[i]; };
      const int asked = reader.begunIn(line(text), waiting.size(), lengthOf);
      EXPECT_EQ(reader.begunIn(line(text), waiting.size(), lengthOf), asked) << c.why;
      const int taken = reader.take(line(text), waiting.size(), lengthOf);
      EXPECT_EQ(taken, asked) << c.why << ": " << text;
      begun.push_back(taken);
      waiting.erase(waiting.begin(), waiting.begin() + taken);
    }
    EXPECT_EQ(begun, c.begun) << c.why;
  }
}

TEST_F(Pages, ANoteWhoseMarkNeverCameIsSetAllTheSame) {
  body(1, 1);
  pages.addNote({line("lost")}, 0, 1, 1);
  pages.finish();
  std::string rule;
  for (int i = 0; i < 20; ++i) rule += "─";
  EXPECT_EQ(sheets, (std::vector<std::string>{lines(1, 1) + "\n\n\n\n\n\n\n" + rule + "\nlost\n"}));
}

// On a page with no room left for it, such a note goes on a sheet of its
// own.
TEST_F(Pages, ANoteWhoseMarkNeverCameAfterAFullPageGoesOnTheNext) {
  body(1, 9);
  pages.addNote({line("lost1"), line("lost2")}, 0, 1, 1);
  pages.finish();
  std::string rule;
  for (int i = 0; i < 20; ++i) rule += "─";
  EXPECT_EQ(sheets, (std::vector<std::string>{lines(1, 9),
                                              "\n\n\n\n\n\n\n" + rule + "\nlost1\nlost2\n"}));
}

class LongPages : public Pages {
 protected:
  LongPages() : Pages(66) {}
};

TEST_F(LongPages, APageOfTheUsualLengthHasMarginsOfThreeLines) {
  body(1, 61);
  pages.finish();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0], "\n\n\n" + lines(1, 60));
  EXPECT_EQ(sheets[1], "\n\n\n" + lines(61, 61));
}

}  // namespace
