// Line layout on its own: a paragraph's items and a format in, the lines of
// the page out. Items are written as a string: '|' a tab, '~' a
// non-breaking space, '=' a bold one, '^' a soft hyphen, '#' the page
// number; every other character is itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_layout.h"
#include "utf8.h"

namespace {

using m11view::Alignment;
using m11view::Cell;
using m11view::CellKind;
using m11view::layoutSegment;
using m11view::ParagraphFormat;
using m11view::ParagraphText;
using m11view::TabKind;
using m11view::TabStopFormat;

constexpr int32_t kColumn = 144;

ParagraphText items(const std::string &text) {
  ParagraphText list;
  for (size_t at = 0; at < text.size();) {
    const char32_t c = m11view::nextUtf8(text, at);
    switch (c) {
      case U'|': list.addTab(); break;
      case U'~': list.addGlyph(m11view::kBlankCell); break;
      case U'=': list.addGlyph(Cell{U' ', CellKind::Text, 1}); break;
      case U'^': list.addSoftHyphen(); break;
      case U' ': list.addSpace(m11view::kBlankCell); break;
      case U'#': list.addPageNumber(0); break;
      default: list.addGlyph(Cell{c, CellKind::Text, 0});
    }
  }
  return list;
}

// A format in columns: right margin at `right`, the rest as given.
ParagraphFormat format(int right, Alignment alignment = Alignment::Left,
                       std::vector<TabStopFormat> stops = {}, int first = 0, int left = 0,
                       int margin = 0, int rightIndent = 0) {
  ParagraphFormat f;
  f.alignment = alignment;
  f.marginLeft = margin * kColumn;
  f.marginRight = right * kColumn;
  f.indentFirst = first * kColumn;
  f.indentLeft = left * kColumn;
  f.indentRight = rightIndent * kColumn;
  f.tabStops = std::move(stops);
  return f;
}

TabStopFormat stop(TabKind kind, int column, char32_t leader = U' ', char32_t decimal = 0) {
  return {kind, column * kColumn, leader, decimal};
}

std::string render(const m11view::Segment &s) {
  std::string out;
  for (const auto &line : s.lines) {
    for (const Cell &c : line) m11view::appendUtf8(out, c.ch);
    out += "\n";
  }
  return out;
}

struct LayoutCase {
  const char *why;
  std::string text;
  ParagraphFormat format;
  std::string expected;
  bool firstLine = true;
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.why; }

class LineLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LineLayout, GivesTheLinesOfThePage) {
  const LayoutCase &c = GetParam();
  EXPECT_EQ(render(layoutSegment(items(c.text), c.format, c.firstLine, "")), c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineLayout,
    ::testing::Values(
        LayoutCase{"words wrap before the right margin", "one two three four five six",
                   format(13), "one two three\nfour five six\n"},
        LayoutCase{"a word that fits exactly ends the line", "abc defg hi", format(8),
                   "abc defg\nhi\n"},
        LayoutCase{"spaces at the end of a line are not kept", "ab    cd", format(4),
                   "ab\ncd\n"},
        LayoutCase{"typed spaces at the start of a paragraph stay", "  ab", format(10), "  ab\n"},
        LayoutCase{"...but not at the start of a later segment", "  ab", format(10), "ab\n",
                   false},
        LayoutCase{"the first line at its own indent, the rest at the left indent",
                   "aaa bbb ccc ddd", format(12, Alignment::Left, {}, 4, 2),
                   "    aaa bbb\n  ccc ddd\n"},
        LayoutCase{"a later segment starts at the left indent", "aaa",
                   format(12, Alignment::Left, {}, 4, 2), "  aaa\n", false},
        LayoutCase{"the left margin shifts every line", "ab cd",
                   format(6, Alignment::Left, {}, 0, 0, 3), "   ab\n   cd\n"},
        LayoutCase{"the right indent narrows the line; a negative one counts as 0",
                   "aa bb cc", format(10, Alignment::Left, {}, 0, 0, 0, 3), "aa bb\ncc\n"},
        LayoutCase{"a negative right indent", "aa bb cc",
                   format(8, Alignment::Left, {}, 0, 0, 0, -3), "aa bb cc\n"},
        LayoutCase{"an indent past the right margin starts the line in its last column",
                   "ab cd", format(6, Alignment::Left, {}, 9, 12, 2),
                   "     a\n     b\n     c\n     d\n"},
        LayoutCase{"an area left empty by its margins keeps the text at the left margin", "ab",
                   format(3, Alignment::Left, {}, 2, 2, 5), "     a\n     b\n"},
        LayoutCase{"centred lines", "ab", format(10, Alignment::Centre), "    ab\n"},
        LayoutCase{"centred within the indents", "ab", format(10, Alignment::Centre, {}, 4, 4),
                   "      ab\n"},
        LayoutCase{"justified lines spread the room evenly; the last line is not",
                   "aa bb cc dd ee", format(10, Alignment::Justify), "aa  bb  cc\ndd ee\n"},
        LayoutCase{"spaces that do not divide evenly go to the gaps further along",
                   "a b c d e f", format(8, Alignment::Justify), "a b c  d\ne f\n"},
        LayoutCase{"two extra spaces over three gaps", "a b c d eee",
                   format(9, Alignment::Justify), "a b  c  d\neee\n"},
        LayoutCase{"a justified line with a tab is spread after its last tab", "a|b cc dd",
                   format(9, Alignment::Justify, {stop(TabKind::Left, 3)}), "a  b   cc\ndd\n"},
        LayoutCase{"...the gaps before the tab and the tab's stop keep their places",
                   "a b|cd ef gh ij kl mn", format(20, Alignment::Justify, {stop(TabKind::Left, 10)}),
                   "a b       cd  ef  gh\nij kl mn\n"},
        LayoutCase{"...a line that ends at a right stop is not spread", "ab|cd ef|gh",
                   format(12, Alignment::Justify, {stop(TabKind::Right, 8), stop(TabKind::Left, 20)}),
                   "ab cd ef\ngh\n"},
        LayoutCase{"a centred line counts a non-breaking space at its start", "~ab",
                   format(11, Alignment::Centre), "     ab\n"},
        LayoutCase{"...whatever its attributes", "=ab", format(11, Alignment::Centre),
                   "     ab\n"},
        LayoutCase{"...but not the typed spaces of the paragraph's start", "  ab",
                   format(10, Alignment::Centre), "    ab\n"},
        LayoutCase{"a left stop with a leader", "ab|cd",
                   format(20, Alignment::Left, {stop(TabKind::Left, 6, U'.')}), "ab....cd\n"},
        LayoutCase{"a right stop ends the text at the stop", "ab|cd",
                   format(20, Alignment::Left, {stop(TabKind::Right, 8, U'-')}), "ab----cd\n"},
        LayoutCase{"a centre stop centres the text on it", "|abcd",
                   format(20, Alignment::Left, {stop(TabKind::Centre, 6)}), "    abcd\n"},
        LayoutCase{"a decimal stop puts the decimal character at the stop", "|12.5",
                   format(20, Alignment::Left, {stop(TabKind::Decimal, 6, U'_', U'.')}),
                   "____12.5\n"},
        LayoutCase{"a decimal stop aligns a number without the character at its end", "|125",
                   format(20, Alignment::Left, {stop(TabKind::Decimal, 6, U' ', U',')}),
                   "   125\n"},
        LayoutCase{"a Unicode leader fills with its own character", "a|b",
                   format(20, Alignment::Left, {stop(TabKind::Left, 4, U'─')}), "a───b\n"},
        LayoutCase{"text too wide for the room before a right stop goes past it, a column "
                   "after the text before the tab",
                   "abc|x", format(20, Alignment::Left, {stop(TabKind::Right, 4, U'.')}), "abc.x\n"},
        LayoutCase{"...before a centre stop", "abc|xyz",
                   format(20, Alignment::Left, {stop(TabKind::Centre, 4)}), "abc xyz\n"},
        LayoutCase{"...before a decimal stop", "abc|12.5",
                   format(20, Alignment::Left, {stop(TabKind::Decimal, 5, U'_', U'.')}),
                   "abc_12.5\n"},
        LayoutCase{"...also after spaces", "abc |xy",
                   format(20, Alignment::Left, {stop(TabKind::Right, 5)}), "abc  xy\n"},
        LayoutCase{"...but a tab at the line's start takes no column", "|abcdef",
                   format(20, Alignment::Left, {stop(TabKind::Right, 4)}), "abcdef\n"},
        LayoutCase{"...and goes on to a new line where the text then passes the edge", "abc|xy",
                   format(5, Alignment::Left, {stop(TabKind::Right, 4)}), "abc\nxy\n"},
        LayoutCase{"text before a stop that has reached it takes the next one", "abcd|x",
                   format(20, Alignment::Left, {stop(TabKind::Right, 4), stop(TabKind::Left, 8)}),
                   "abcd    x\n"},
        LayoutCase{"past the last stop, a stop every fifth column", "abcdef|x",
                   format(20, Alignment::Left, {stop(TabKind::Left, 3)}), "abcdef    x\n"},
        LayoutCase{"a stop beyond the line puts the text after the tab on a new line", "ab|cd",
                   format(8, Alignment::Left, {stop(TabKind::Left, 12)}), "ab\ncd\n"},
        LayoutCase{"a soft hyphen breaks a word that does not fit", "the extra^ordinary",
                   format(10), "the extra-\nordinary\n"},
        LayoutCase{"a soft hyphen is invisible where the line does not break there",
                   "ex^tra", format(10), "extra\n"},
        LayoutCase{"a word longer than the line is cut at the margin", "abcdefghij",
                   format(4), "abcd\nefgh\nij\n"},
        LayoutCase{"a non-breaking space joins two words", "aa~bb cc", format(6),
                   "aa bb\ncc\n"},
        LayoutCase{"code page glyphs are one column each", "┌─┐ é", format(3), "┌─┐\né\n"}));

TEST(LineLayoutSpacing, BlankLinesFollowEveryLineForEachSingleLineAboveSingle) {
  ParagraphFormat f = format(20);
  for (const auto &[spacing, blanks] :
       std::vector<std::pair<int, int>>{{240, 0}, {360, 0}, {480, 1}, {720, 2}, {9600, 4}}) {
    f.lineSpacing = spacing;
    EXPECT_EQ(layoutSegment(items("x"), f, true, "").blankLinesAfterEachLine, blanks) << spacing;
  }
}

// The page number is known only when the text is laid out: its digits
// become part of the word around it, so a soft hyphen after them breaks
// after the digits, and a word made longer by them may wrap.
TEST(LineLayoutPageNumber, DigitsTakeThePlaceholdersPlaceInTheWord) {
  struct Case {
    const char *text;
    std::string_view number;
    const char *expected;
  };
  for (const Case &c : std::vector<Case>{{"x ab#^cdefgh", "123", "x ab123-\ncdefgh\n"},
                                         {"x ab#^cdefgh", "#", "x ab#-\ncdefgh\n"},
                                         {"x ab^#cdefgh", "12", "x ab-\n12cdefgh\n"},
                                         {"p# of #", "7", "p7 of 7\n"},
                                         {"x #####", "10", "x\n10101010\n10\n"}}) {
    const auto s = layoutSegment(items(c.text), format(8), true, c.number);
    EXPECT_EQ(render(s), c.expected) << c.text << " with " << c.number;
    for (const auto &line : s.lines) {
      for (const Cell &cell : line) {
        if (cell.ch >= U'0' && cell.ch <= U'9') {
          EXPECT_EQ(cell.kind, CellKind::PageNumber) << c.text;
        }
      }
    }
  }
}

// Lines laid out with one number, set line by line to the numbers of the
// pages they go on. A field that a word too long for its line cut shows
// its number once, where it begins: whole there when that line takes a new
// number, in its two parts when it keeps its own.
TEST(LineLayoutPageNumber, ACutFieldShowsItsNumberOnceWhereItBegins) {
  struct Case {
    const char *why;
    const char *text;
    int right;
    std::string_view was;
    std::vector<std::string_view> now;  // for each line
    const char *expected;
  };
  for (const Case &c : std::vector<Case>{
           {"the line of the field's start takes the new number whole", "x abcd#", 5, "12",
            {"13", "13", "13"}, "x\nabcd13\n\n"},
           {"...whatever number the next line takes", "x abcd#", 5, "12", {"13", "13", "14"},
            "x\nabcd13\n\n"},
           {"...and so does the rest of the word after the field", "abcd#ef", 5, "12",
            {"34", "34"}, "abcd34\nef\n"},
           {"a line that keeps its number keeps its part, and the next line the rest",
            "x abcd#", 5, "12", {"12", "12", "13"}, "x\nabcd1\n2\n"},
           {"a number that gains a digit", "abc#", 4, "99", {"100", "100"}, "abc100\n\n"},
           {"fields side by side, the last one cut", "ab##", 5, "12", {"34", "34"},
            "ab3434\n\n"},
           {"whole fields are set as they stand", "p# of #", 8, "7", {"8"}, "p8 of 8\n"},
           {"a field longer than a line", "#", 2, "12345", {"6", "7", "8"}, "6\n\n\n"},
       }) {
    auto s = layoutSegment(items(c.text), format(c.right), true, c.was);
    ASSERT_EQ(s.lines.size(), c.now.size()) << c.why << "\n" << render(s);
    m11view::PageFieldRenumbering renumbering;
    for (size_t i = 0; i < s.lines.size(); ++i) renumbering.renumber(s.lines[i], c.was, c.now[i]);
    EXPECT_EQ(render(s), c.expected) << c.why;
  }
}

// A tab right before the placeholder stays before its digits, which then
// stand at the tab stop.
TEST(LineLayoutPageNumber, ATabBeforeThePlaceholderStaysBeforeItsDigits) {
  const auto s = layoutSegment(items("Page|# of it"), format(40, Alignment::Left, {stop(TabKind::Left, 10, U'.')}),
                               true, "12");
  EXPECT_EQ(render(s), "Page......12 of it\n");
}

// Spaces of two looks in one run (text that is not words only) all take
// the look of the last of them, between words and where justification
// widens them.
TEST(LineLayout, ARunOfSpacesTakesTheLookOfItsLastSpace) {
  for (const Alignment alignment : {Alignment::Left, Alignment::Justify}) {
    ParagraphText text;
    text.addCharacters("one ", CellKind::Text, 0);
    text.addCharacters(" ", CellKind::Text, m11view::kUnderline);
    text.addCharacters("two three", CellKind::Text, 0);
    ASSERT_FALSE(text.wordsOnly());
    const auto s = layoutSegment(text, format(9, alignment), true, "1");
    ASSERT_EQ(render(s), alignment == Alignment::Left ? "one  two\nthree\n" : "one   two\nthree\n");
    const auto &line = s.lines.front();
    for (size_t i = 3; i < line.size() && line[i].ch == U' '; ++i) {
      EXPECT_EQ(line[i].attributes, m11view::kUnderline) << "alignment " << static_cast<int>(alignment) << ", cell " << i;
    }
  }
}

// The digits keep the look of the placeholder they stand for.
TEST(LineLayoutPageNumber, DigitsHaveThePlaceholdersAttributes) {
  m11view::ParagraphText text;
  text.addCharacters("p", CellKind::Text, 3);
  text.addPageNumber(5);
  const auto s = layoutSegment(text, format(8), true, "42");
  ASSERT_EQ(s.lines.size(), 1u);
  const std::vector<Cell> expected = {Cell{U'p', CellKind::Text, 3}, Cell{U'4', CellKind::PageNumber, 5},
                                      Cell{U'2', CellKind::PageNumber, 5}};
  ASSERT_GE(s.lines[0].size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), s.lines[0].end() - 3));
}

// Lines built in the room of lines already written hold nothing of them.
TEST(LineLayoutStore, LinesBuiltInTheRoomOfWrittenLinesAreTheSame) {
  m11view::LineStore store;
  for (int i = 0; i < 3; ++i) {
    store.giveBack(std::vector<Cell>(40, Cell{U'z', CellKind::Code, 7}));
  }
  store.giveBack({});  // no room: not kept
  const ParagraphFormat f = format(12, Alignment::Justify);
  const std::string text = "aa bb cc dd ee ff gg";
  const auto expected = render(layoutSegment(items(text), f, true, ""));
  const m11view::Segment reused = layoutSegment(items(text), f, true, "", &store);
  EXPECT_EQ(render(reused), expected);
  EXPECT_EQ(expected, "aa bb cc  dd\nee ff gg\n");
  // Both lines, the justified one too, were built in the room given back.
  ASSERT_EQ(reused.lines.size(), 2u);
  for (const auto &line : reused.lines) EXPECT_GE(line.capacity(), 40u);
  // One of the three lines with room is left; the empty one was not kept.
  EXPECT_GE(store.take().capacity(), 40u);
  EXPECT_EQ(store.take().capacity(), 0u);
}

// The store keeps a bounded number of lines: what is given back past that
// is freed.
TEST(LineLayoutStore, KeepsAtMost256Lines) {
  m11view::LineStore store;
  for (int i = 0; i < 300; ++i) store.giveBack(std::vector<Cell>(4, m11view::kBlankCell));
  for (int i = 0; i < 256; ++i) ASSERT_GT(store.take().capacity(), 0u) << i;
  EXPECT_EQ(store.take().capacity(), 0u);
}

// Text gathered a run at a time gives what the same text gives item by item:
// the same cells, words, spaces and count, wherever the runs are cut (inside
// a word, inside a run of spaces, between the bytes' characters) and after
// text already gathered; codes and fields keep their spaces as glyphs.
TEST(ParagraphTextGathering, RunsGiveWhatTheirItemsGive) {
  struct Case {
    std::vector<std::string> runs;
    CellKind kind;
    std::string items;  // the same text as items, codes and fields as glyphs
  };
  const auto glyphs = [](const std::string &text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
      const char32_t c = m11view::nextUtf8(text, at);
      m11view::appendUtf8(out, c == U' ' ? U'~' : c);
    }
    return out;
  };
  for (const Case &c : std::vector<Case>{
           {{"ab cd"}, CellKind::Text, "ab cd"},
           {{"  lead", "ing  and", " trail  "}, CellKind::Text, "  leading  and trail  "},
           {{"caf", "é ┌─┐x", "y ", "é"}, CellKind::Text, "café ┌─┐xy é"},
           {{"é"}, CellKind::Text, "é"},
           {{"[a b]", " c"}, CellKind::Code, glyphs("[a b] c")},
       }) {
    ParagraphText runs = items("x ");
    for (const std::string &run : c.runs) runs.addCharacters(run, c.kind, 0);
    const ParagraphText expected = items("x " + c.items);
    const size_t gatheredBefore = 2;  // the cells of "x "
    const std::string why = c.items;
    EXPECT_EQ(runs.itemCount(), expected.itemCount()) << why;
    ASSERT_EQ(runs.cells().size(), expected.cells().size()) << why;
    for (size_t i = 0; i < runs.cells().size(); ++i) {
      EXPECT_EQ(runs.cells()[i].ch, expected.cells()[i].ch) << why << " cell " << i;
      EXPECT_EQ(runs.cells()[i].kind, c.kind == CellKind::Text || i < gatheredBefore ? CellKind::Text : c.kind)
          << why << " cell " << i;
    }
    ASSERT_EQ(runs.tokens().size(), expected.tokens().size()) << why;
    for (size_t i = 0; i < runs.tokens().size(); ++i) {
      const auto &got = runs.tokens()[i];
      const auto &want = expected.tokens()[i];
      EXPECT_EQ(got.type, want.type) << why << " token " << i;
      EXPECT_EQ(got.begin, want.begin) << why << " token " << i;
      EXPECT_EQ(got.end, want.end) << why << " token " << i;
      EXPECT_EQ(got.spaces, want.spaces) << why << " token " << i;
    }
    if (c.kind == CellKind::Text) {  // the items' glyph spaces are text, trimmed at line ends
      EXPECT_EQ(render(layoutSegment(runs, format(6), true, "")),
                render(layoutSegment(expected, format(6), true, "")))
          << why;
    }
  }
}

// Damaged rulers give positions far beyond any paper: lines stay bounded.
TEST(LineLayoutDamage, PositionsBeyondThePageKeepLinesBounded) {
  ParagraphFormat f = format(100000, Alignment::Left, {stop(TabKind::Right, 100000)}, 100000);
  const auto s = layoutSegment(items("a|b"), f, true, "");
  for (const auto &line : s.lines) EXPECT_LE(line.size(), 401u);
}

}  // namespace
