// Text of nothing but words and spaces is laid out from its cells, a line
// at a time, instead of word by word. The lines must be exactly those the
// word-by-word layout makes, whatever the words, their looks, the runs the
// text came in and the paragraph's format: layoutSegment and
// layoutWordByWord are compared over many generated paragraphs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codes.h"
#include "line_layout.h"
#include "utf8.h"

namespace {

using m11view::Alignment;
using m11view::Cell;
using m11view::CellKind;
using m11view::ParagraphFormat;
using m11view::ParagraphText;
using m11view::Segment;

constexpr int32_t kColumn = 144;

// A paragraph as the page builder gathers it: runs of text, each of one
// kind and look, and page numbers (a Field run without text).
struct TextRun {
  std::string utf8;
  CellKind kind = CellKind::Text;
  uint16_t attributes = 0;
};

ParagraphText gather(const std::vector<TextRun> &runs) {
  ParagraphText text;
  for (const TextRun &r : runs) {
    if (r.kind == CellKind::Field && r.utf8.empty()) {
      text.addPageNumber(r.attributes);
    } else {
      text.addCharacters(r.utf8, r.kind, r.attributes);
    }
  }
  return text;
}

std::string describe(const std::vector<TextRun> &runs) {
  std::string out;
  for (const TextRun &r : runs) {
    out += "[" + std::to_string(static_cast<int>(r.kind)) + "/" + std::to_string(r.attributes) +
           "]\"" + r.utf8 + "\"";
  }
  return out;
}

// Random paragraphs: words of one to a dozen characters (a few longer than
// any line), some of them not ASCII, between runs of one to three spaces;
// at times a paragraph starts with spaces or ends with them. The text is
// cut into runs at random places, words and space runs alike, and every
// run gets a look of its own, except that the spaces of one run of spaces
// keep one look (else the text is not words only); now and then a run is
// an embedded command or a field, whose spaces do not break, or a page
// number. Some paragraphs are spaces only, some lines far wider than a
// block of bits, some indents wider than the line.
class ParagraphMaker {
 public:
  explicit ParagraphMaker(uint32_t seed) : random_(seed) {}

  std::vector<TextRun> paragraph() {
    std::vector<TextRun> runs;
    if (chance(30)) {  // nothing but spaces
      appendSpaces(runs, upTo(90));
      return runs;
    }
    if (chance(5)) appendSpaces(runs, upTo(chance(4) ? 90 : 6));
    const int words = upTo(60);
    for (int w = 0; w < words; ++w) {
      if (w > 0) appendSpaces(runs, upTo(3));
      appendWord(runs);
    }
    if (chance(5)) appendSpaces(runs, upTo(4));
    return runs;
  }

  ParagraphFormat format() {
    static constexpr Alignment kAlignments[] = {Alignment::Left, Alignment::Centre,
                                                Alignment::Justify};
    ParagraphFormat f;
    f.alignment = kAlignments[upTo(3) - 1];
    f.marginLeft = (upTo(12) - 1) * kColumn;
    f.marginRight = f.marginLeft + ((chance(8) ? upTo(420) : upTo(70)) + 2) * kColumn;
    f.indentFirst = (chance(10) ? upTo(120) : upTo(9) - 3) * kColumn;
    f.indentLeft = (chance(10) ? upTo(120) : upTo(7) - 1) * kColumn;
    f.indentRight = (upTo(5) - 2) * kColumn;
    return f;
  }

  bool chance(int oneIn) { return upTo(oneIn) == 1; }

 private:
  int upTo(int n) { return std::uniform_int_distribution<int>(1, n)(random_); }

  uint16_t look() { return static_cast<uint16_t>(upTo(4) - 1); }

  // Starts a new run where the text is cut, else goes on with the last one.
  TextRun &runFor(std::vector<TextRun> &runs, CellKind kind, uint16_t attributes, bool cut) {
    if (runs.empty() || cut || runs.back().kind != kind || runs.back().attributes != attributes) {
      runs.push_back({"", kind, attributes});
    }
    return runs.back();
  }

  void appendSpaces(std::vector<TextRun> &runs, int count) {
    const uint16_t attributes = runs.empty() || chance(3) ? look() : runs.back().attributes;
    for (int i = 0; i < count; ++i) runFor(runs, CellKind::Text, attributes, chance(4)).utf8 += ' ';
  }

  void appendWord(std::vector<TextRun> &runs) {
    static const char *const kLetters[] = {"a", "b", "e", "n", "t", "\xC3\xA9", "\xE2\x94\x80", "7"};
    if (chance(12)) {
      runFor(runs, CellKind::Code, 0, true).utf8 += "<ruler " + std::string(upTo(3), 'x') + ">";
      return;
    }
    if (chance(20)) {
      runs.push_back({"", CellKind::Field, look()});
      if (chance(2)) return;  // else a word goes on after it
    }
    if (chance(20)) {
      runFor(runs, CellKind::Field, look(), true).utf8 += chance(2) ? "  /  /  " : " ";
      if (chance(2)) return;
    }
    const int length = chance(15) ? upTo(90) : upTo(12);
    uint16_t attributes = look();
    for (int i = 0; i < length; ++i) {
      if (chance(6)) attributes = look();
      runFor(runs, CellKind::Text, attributes, chance(5)).utf8 += kLetters[upTo(8) - 1];
    }
  }

  std::mt19937 random_;
};

TEST(WordsOnlyLayout, GivesTheLinesOfTheWordByWordLayout) {
  // The placeholder outside the pages, and numbers of one and three digits.
  static constexpr std::string_view kPageNumbers[] = {m11view::kPageNumberPlaceholder, "7", "123"};
  ParagraphMaker maker(20261225);
  int laidOutFromCells = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::vector<TextRun> runs = maker.paragraph();
    const ParagraphFormat format = maker.format();
    const bool firstLine = maker.chance(2);
    const std::string_view pageNumber = kPageNumbers[i % std::size(kPageNumbers)];
    const ParagraphText text = gather(runs);
    ASSERT_TRUE(text.wordsOnly()) << describe(runs);
    const Segment fromCells = m11view::layoutSegment(text, format, firstLine, pageNumber);
    const Segment byWords = m11view::layoutWordByWord(text, format, firstLine, pageNumber);
    ASSERT_EQ(fromCells.lines, byWords.lines)
        << "paragraph " << i << ": " << describe(runs) << "\nalignment "
        << static_cast<int>(format.alignment) << ", margins " << format.marginLeft / kColumn << "-"
        << format.marginRight / kColumn << ", indents " << format.indentFirst / kColumn << "/"
        << format.indentLeft / kColumn << "/" << format.indentRight / kColumn << ", first line "
        << firstLine;
    laidOutFromCells += fromCells.lines.size() > 1 ? 1 : 0;
  }
  // The comparison is worth something only if most paragraphs wrap.
  EXPECT_GT(laidOutFromCells, 2000);
}

// Whatever would lay out differently from the cells alone makes the text
// lay out word by word.
TEST(WordsOnlyLayout, IsNotTakenForTextOfOtherItems) {
  struct Case {
    const char *why;
    void (*add)(ParagraphText &);
  };
  const Case cases[] = {
      {"a tab", [](ParagraphText &t) { t.addTab(); }},
      {"a soft hyphen", [](ParagraphText &t) { t.addSoftHyphen(); }},
      {"a non-breaking space", [](ParagraphText &t) { t.addGlyph(Cell{U' ', CellKind::Text, 0}); }},
      {"spaces of two looks in one run",
       [](ParagraphText &t) {
         t.addCharacters(" ", CellKind::Text, 0);
         t.addCharacters(" ", CellKind::Text, 1);
       }},
      {"a space of a look unlike the spaces before it",
       [](ParagraphText &t) {
         t.addCharacters(" ", CellKind::Text, 1);
         t.addSpace(m11view::kBlankCell);
       }},
  };
  for (const Case &c : cases) {
    ParagraphText text;
    text.addCharacters("one two", CellKind::Text, 0);
    c.add(text);
    text.addCharacters("three", CellKind::Text, 0);
    EXPECT_FALSE(text.wordsOnly()) << c.why;
  }
  // Glyphs that are not spaces, codes with spaces, page numbers and spaces
  // of one look keep it.
  ParagraphText text;
  text.addCharacters("one  ", CellKind::Text, 2);
  text.addCharacters(" two", CellKind::Text, 2);
  text.addGlyph(Cell{U'*', CellKind::NoteMark, 0});
  text.addCharacters("<a code>", CellKind::Code, 0);
  text.addPageNumber(1);
  EXPECT_TRUE(text.wordsOnly());
  EXPECT_TRUE(text.withPageNumber("12").wordsOnly());
  text.clear();
  text.addTab();
  text.clear();
  EXPECT_TRUE(text.wordsOnly()) << "a cleared text starts anew";
}

}  // namespace
