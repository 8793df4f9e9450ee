// The text page and the HTML page of m11view on small built documents:
// wrapping, indents, alignment, tab stops with leaders, line spacing,
// subdocuments, page breaks, codes, and HTML escaping.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "m11view_runner.h"

namespace {

using m11doc::bytes;
using m11doc::Document;
using m11host::follow;
using m11host::kEnd;
using m11host::kTab;
using m11host::runM11view;
using m11host::ScratchDir;

// A ruler text with line spacing `digits` and the given characters at their
// columns (column x at index x, 144 twips each); '.' elsewhere.
std::string ruler(const char *digits, const std::map<int, char> &marks) {
  // The two dots fill columns 0 and 1, so a two-digit spacing stands at columns 2 and 3 and marks
  // belong at column 4 or beyond; a lower column would overwrite the spacing. With "10" and an R
  // at 20 the result is "..10", sixteen dots and the R, 21 characters in all.
  std::string r = std::string("..") + digits;
  for (const auto &[column, c] : marks) {
    // Grows the text only when the column lies past its end, so an earlier mark is never cut off;
    // the size becomes column + 1 to make the column itself a valid index.
    if (static_cast<int>(r.size()) <= column) r.resize(static_cast<size_t>(column) + 1, '.');
    r[static_cast<size_t>(column)] = c;
  }
  return r;
}

// One row of the layout table. The sentence in why serves as test name and failure message alike,
// and options has a default so that a row needing no switches can leave it out.
struct PageCase {
  const char *why;
  Document doc;
  std::string expected;
  std::vector<std::string> options = {};
};

// The ruler is added ahead of the texts because it governs the paragraphs that follow it. Each
// string becomes a text call of its own, and the caller supplies the paragraph ends.
Document withRuler(const std::string &rulerText, std::initializer_list<std::string> texts) {
  Document d;
  d.ruler(rulerText);
  for (const auto &t : texts) d.text(t);
  return d;
}

// For cases that do not depend on margins or stops: no ruler is added, so the viewer lays the text
// out with its own defaults.
Document texts(std::initializer_list<std::string> bodies) {
  Document d;
  for (const auto &t : bodies) d.text(t);
  return d;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const PageCase &c, std::ostream *os) { *os << c.why; }

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores,
// hence the detour through caseName; two rows should therefore not share the same sentence.
std::string nameOf(const ::testing::TestParamInfo<PageCase> &info) {
  return m11host::caseName(info.param.why);
}

// Adds nothing to the GoogleTest base: the suite needs a type of its own for TEST_P and the
// instantiation to refer to, and each test makes its own scratch directory.
class TextPage : public ::testing::TestWithParam<PageCase> {};

// The layout itself, on one continuous page (pagination has tests of its
// own).
TEST_P(TextPage, LaysOutTheDocument) {
  ScratchDir dir;
  // A copy, because the parameter is const and shared; the page length and the path of the
  // document are appended after the case's own options.
  std::vector<std::string> args = GetParam().options;
  args.push_back("--page-length=0");
  args.push_back(dir.file("d.m11", GetParam().doc.str()));
  const auto r = runM11view(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, GetParam().expected) << GetParam().why;
}

// Expected pages follow from the columns. With R at 20, "one two three four" takes 18, and " five"
// would make 23, so it wraps. "Title" is centred by (20 - 5) / 2 = 7 spaces. A decimal stop at 10
// puts the point of "7.5" at column 10 after nine spaces, while "125" ends there after seven. In
// the justified case "aaa bbb cc ddddd" is 16 wide, and its 4 spare columns go to three gaps as 1,
// 1 and 2; the next line spreads 2 over seven gaps, widening the fourth and the seventh.
INSTANTIATE_TEST_SUITE_P(
    Layout, TextPage,
    ::testing::Values(
        PageCase{"words wrap before the right margin",
                 withRuler(ruler("10", {{20, 'R'}}), {"one two three four five six seven" + kEnd}),
                 "one two three four\nfive six seven\n"},
        PageCase{"the first line at its own indent, the others at the left indent",
                 withRuler(ruler("10", {{4, 'L'}, {8, 'B'}, {24, 'R'}}),
                           {"aaa bbb ccc ddd eee fff ggg" + kEnd}),
                 "        aaa bbb ccc ddd\n    eee fff ggg\n"},
        PageCase{"the margin base of the header shifts the page",
                 Document("3 ").text("x" + kEnd),
                 "   x\n"},
        PageCase{"a centred line",
                 withRuler(ruler("10", {{20, 'R'}}), {follow('C') + "Title" + kEnd, "left" + kEnd}),
                 "       Title\nleft\n"},
        PageCase{"justified lines spread the room evenly over the gaps; the last line is not",
                 withRuler(ruler("10", {{20, 'J'}}),
                           {"aaa bbb cc ddddd eeee a b c d e f g hhhhhhhhhhhhhhhhhhh" + kEnd}),
                 "aaa  bbb  cc   ddddd\neeee a b c  d e f  g\nhhhhhhhhhhhhhhhhhhh\n"},
        PageCase{"left, right, centre and decimal stops with their leaders",
                 withRuler(ruler("10", {{9, '-'}, {10, 'T'}, {19, ','}, {20, '>'}, {29, '_'},
                                        {30, 'V'}, {40, 'D'}, {41, '.'}, {60, 'R'}}),
                           {"ab" + kTab + "cd" + kTab + "ef" + kTab + "xyz" + kTab + "3.25" + kEnd}),
                 "ab--------cd......ef_________xyz       3.25\n"},
        PageCase{"a decimal stop aligns a number without its character at its end",
                 withRuler(ruler("10", {{10, 'D'}}), {kTab + "125" + kEnd, kTab + "7.5" + kEnd}),
                 "       125\n         7.5\n"},
        PageCase{"past the last stop, tabs go to every fifth column",
                 withRuler(ruler("10", {{4, 'T'}}), {"abcdef" + kTab + "x" + kEnd}),
                 "abcdef    x\n"},
        PageCase{"double spacing puts a blank line after every line",
                 withRuler(ruler("20", {}), {"one" + kEnd, "two" + kEnd}),
                 "one\n\ntwo\n\n"},
        PageCase{"empty paragraphs are empty lines", texts({"a" + kEnd, kEnd, "b" + kEnd}),
                 "a\n\nb\n"},
        PageCase{"a soft hyphen breaks a word that does not fit, and is invisible otherwise",
                 withRuler(ruler("10", {{12, 'R'}}),
                           {"the extra" + follow('-') + "ordinary a" + follow('-') + "b" + kEnd}),
                 "the extra-\nordinary ab\n"},
        PageCase{"a word longer than the line is cut at the margin",
                 withRuler(ruler("10", {{8, 'R'}}), {"abcdefghijkl" + kEnd}),
                 "abcdefgh\nijkl\n"},
        PageCase{"a page break is a form feed line",
                 texts({"a" + follow('B') + "b" + kEnd}),
                 "a\n\f\nb\n"},
        PageCase{"fields show placeholders; a non-breaking space joins words",
                 withRuler(ruler("10", {{8, 'R'}}),
                           {"Page " + follow('*') + " on " + follow('D') + " a" + follow('~') + "b" +
                            kEnd}),
                 "Page #\non\n[date]\na b\n"},
        PageCase{"a header opened and closed by commands is marked once",
                 texts({"<BH=1>Head" + kEnd, "Second" + kEnd, "<EH=1>Body" + kEnd}),
                 "[Header 1]\nHead\nSecond\n[End of header 1]\nBody\n"},
        PageCase{"a footnote leaves its mark in the line, and stands after that line",
                 texts({"Text" + follow('F') + "Note" + follow('E') + " more" + kEnd}),
                 "Text¹ more\n[Footnote]\n¹ Note\n[End of footnote]\n"},
        PageCase{"the paragraph's lines wrap on around a footnote's mark",
                 withRuler(ruler("10", {{20, 'J'}}),
                           {"one two" + follow('F') + "N" + follow('E') + " three four five six" + kEnd}),
                 "one two¹ three  four\n[Footnote]\n¹ N\n[End of footnote]\nfive six\n"},
        PageCase{"marks side by side: each note after the line that holds its mark, in order",
                 texts({"A" + follow('F') + "one" + follow('E') + follow('F') + "two" + follow('E') +
                            " b" + kEnd,
                        "C" + follow('F') + "three" + follow('E') + kEnd}),
                 "A¹² b\n[Footnote]\n¹ one\n[End of footnote]\n[Footnote]\n² two\n"
                 "[End of footnote]\nC³\n[Footnote]\n³ three\n[End of footnote]\n"},
        PageCase{"a page break inside a footnote stays in the note",
                 texts({"Text" + follow('F') + "one" + follow('B') + "two" + follow('E') + " more" + kEnd}),
                 "Text¹ more\n[Footnote]\n¹ one\n\f\ntwo\n[End of footnote]\n"},
        PageCase{"footers and comments; a subdocument left open ends with the document",
                 texts({"<BF=2>Foot<EF=1><BC=1>Remark" + kEnd}),
                 "[Footer 2]\nFoot\n[End of footer 2]\n[Comment]\nRemark\n[End of comment]\n"},
        PageCase{"embedded commands and unknown codes are hidden",
                 texts({"a<Zz=1>b" + follow('q') + "c" + kEnd}), "abc\n"},
        PageCase{"--show-codes shows them", texts({"a<Zz=1>b" + follow('q') + "c" + kEnd}),
                 "a<Zz=1>bqc\n", {"--show-codes"}},
        PageCase{"code page 437 glyphs", texts({bytes({133, 48}) + "lqk" + kEnd}), "┌─┐\n"}),
    nameOf);

// A header whose margin digits put the text off the paper (zeros, spaces,
// 0xFF, a margin beyond the sheet) is laid out as with the usual "10".
TEST(DamagedHeader, GivesTheLayoutOfTheUsualMargin) {
  ScratchDir dir;
  // Builds the same document behind the given header digits and returns its page. The ruler has a
  // first-line indent, a tab stop with a leader and a right margin, so a shifted margin would show
  // in wrapped lines and in tabbed ones.
  const auto page = [&](const std::string &digits, const std::vector<std::string> &options) {
    Document doc(digits);
    doc.ruler(ruler("10", {{4, 'B'}, {29, ','}, {30, '>'}, {45, 'R'}}))
        .text("A paragraph of words that wraps before the right margin of its ruler." + kEnd)
        .text("Item" + kTab + "12.50" + kEnd);
    std::vector<std::string> args = options;
    // The file name stays the same for every header, since the HTML page carries it in its title
    // and would otherwise differ for that reason alone.
    args.push_back(dir.file("h.m11", doc.str()));
    const auto r = runM11view(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  // Covers sheets, the continuous page and HTML. The first set is spelled out as a vector because
  // the type of the whole list is deduced from it; a bare pair of braces would give the compiler
  // nothing to go by.
  for (const std::vector<std::string> &options :
       {std::vector<std::string>{}, {"--page-length=0"}, {"--format=html"}}) {
    const std::string sound = page("10", options);
    // Makes sure that the reference page is itself indented by at least ten columns; otherwise the
    // comparisons below could pass with the margin lost everywhere.
    ASSERT_NE(sound.find("          A paragraph"), std::string::npos) << sound;
    // The zero bytes need the explicit length, as a string built from a plain literal would end at
    // the first of them and leave the header without digits.
    for (const std::string &digits : {std::string("\0\0", 2), std::string("  "),
                                      std::string("\xff\xff"), std::string("99")}) {
      EXPECT_EQ(page(digits, options), sound) << "header bytes " << m11host::caseName(digits.c_str());
    }
  }
}

// A document cut off inside a footnote keeps the text of the paragraph
// that holds the note's mark, on sheets as on the continuous page.
TEST(Sheets, KeepTheTextBeforeAFootnoteThatTheEndCutOff) {
  ScratchDir dir;
  // Neither the note nor the paragraph around it is closed, so both pieces of text have to come
  // out through the handling of the document's end.
  const std::string file =
      dir.file("cut.m11", Document().text("Before the note" + follow('F') + "Inside").str());
  for (const char *length : {"--page-length=66", "--page-length=0"}) {
    const auto r = runM11view({length, file});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the presence of the two texts is checked, not their place, because the two page lengths
    // put the note in different spots.
    EXPECT_NE(r.out.find("Before the note"), std::string::npos) << length << "\n" << r.out;
    EXPECT_NE(r.out.find("Inside"), std::string::npos) << length << "\n" << r.out;
  }
}

// Marks of two digits: notes 10 and 11, whose marks end lines of their
// own, each stand after the line of its mark.
TEST(ContinuousPage, PutsANoteOfTwoDigitsAfterTheLineOfItsMark) {
  ScratchDir dir;
  Document doc;
  doc.ruler(ruler("10", {{8, 'R'}}));
  // Uses up the numbers 1 to 9, so that the two notes of the next paragraph are the first with
  // two-digit marks.
  for (int i = 1; i <= 9; ++i) doc.text("n" + follow('F') + "x" + follow('E') + kEnd);
  // With the margin at 8, "ten" and its mark take 5 columns and " eleven" would bring the line to
  // 12, so it wraps; "eleven" with its mark then fills exactly 8. Each mark counts as two columns
  // here, one for each digit.
  doc.text("ten" + follow('F') + "T" + follow('E') + " eleven" + follow('F') + "E" + follow('E') + kEnd);
  const auto r = runM11view({"--page-length=0", dir.file("notes.m11", doc.str())});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string tail = "ten¹⁰\n[Footnote]\n¹⁰ T\n[End of footnote]\n"
                           "eleven¹¹\n[Footnote]\n¹¹ E\n[End of footnote]\n";
  // Must stop the test if the output is too short: the subtraction below is unsigned and would
  // wrap round, and substr would throw.
  ASSERT_GE(r.out.size(), tail.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
}

// A ruler wider than the paper is the document's own, first or later: its
// lines keep its width and its place (nothing moves the document for it,
// whatever the header's margin), on sheets as on the continuous page.
TEST(WiderThanThePaper, KeepsItsLinesWholeFirstOrLater) {
  ScratchDir dir;
  std::string words;
  // Forty words of five letters and a space make 240 characters, enough to fill more than one line
  // at the wide margin.
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i % 10) + " ";
  const std::string wide = ruler("10", {{100, 'R'}}), narrow = ruler("10", {{60, 'R'}});
  const struct {
    const char *what;
    Document doc;
  } cases[] = {
      {"a first ruler wider than the paper", withRuler(wide, {words + kEnd})},
      {"a later one", Document().ruler(narrow).text("x" + kEnd).ruler(wide).text(words + kEnd)},
  };
  for (const auto &c : cases) {
    for (const char *length : {"--page-length=0", "--page-length=66"}) {
      const auto r = runM11view({length, dir.file("w.m11", c.doc.str())});
      EXPECT_EQ(r.status, 0) << r.err;
      size_t widest = 0;
      std::istringstream lines(r.out);
      for (std::string line; std::getline(lines, line);) {
        // A form feed starts a sheet and takes up no column, so it is dropped before the line is
        // measured or its first character looked at.
        std::erase(line, '\f');
        // Counting bytes is enough to measure width here, since the document holds nothing but
        // ASCII.
        widest = std::max(widest, line.size());
        // Blank lines, such as those at the top of a sheet, have no first character to test. Any
        // other line must start at column 0, as a leading space would mean that the page had been
        // shifted.
        if (!line.empty()) {
          EXPECT_NE(line[0], ' ') << c.what << " moved: " << line;
        }
      }
      // Sixteen words with their gaps take 95 columns and a seventeenth would need 101, so the
      // widest line falls between the two bounds. A ruler cut down to the paper would fail the
      // lower one.
      EXPECT_GT(widest, 85u) << c.what << ", " << length << "\n" << r.out;
      EXPECT_LE(widest, 100u) << c.what << ", " << length << "\n" << r.out;
    }
  }
}

// Pages: headers and footers on every sheet with the page's number, a
// footnote's mark in the text and its note at the foot of the page.
TEST(Sheets, CarryHeadersFootersNotesAndPageNumbers) {
  ScratchDir dir;
  Document doc;
  // The header and footer are opened and closed inside paragraphs of their own, which leave no
  // line in the body: the expected sheet goes from the header straight to "Body".
  doc.text("<BH=1>Head " + follow('*') + "<EH=1>" + kEnd)
      .text("<BF=1>Foot<EF=1>" + kEnd)
      .text("Body" + follow('F') + "Note" + follow('E') + " text" + kEnd);
  for (int i = 0; i < 30; ++i) doc.text("p" + std::to_string(i) + kEnd);
  const auto r = runM11view({"--page-length=24", dir.file("s.m11", doc.str())});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string rule;
  // Appended as a string because the line-drawing character takes several bytes in UTF-8 and
  // cannot be given as a single char to repeat.
  for (int i = 0; i < 20; ++i) rule += "─";
  std::string first = "\n\n\nHead 1\n\nBody¹ text\n";
  // Eleven paragraphs, p0 to p10, fit on sheet 1. With three blank lines, the header and its blank
  // line, the body line, the rule, the note, a blank line and the footer this comes to 21 of the
  // sheet's 24 lines.
  for (int i = 0; i < 11; ++i) first += "p" + std::to_string(i) + "\n";
  first += rule + "\n¹ Note\n\nFoot\n";
  ASSERT_GE(r.out.size(), first.size());
  EXPECT_EQ(r.out.substr(0, first.size()), first);
  // Sheet 2 takes up the text at p11, with no paragraph lost or repeated, and the header's number
  // field has moved on to 2.
  EXPECT_NE(r.out.find("\f\n\n\nHead 2\n\np11\n"), std::string::npos) << r.out;
  // Five characters are the length of "Foot" and its newline: the last, partly filled sheet ends
  // with the footer too, and nothing follows it.
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "Foot\n");
}

TEST(Sheets, PaperAndDateOptions) {
  ScratchDir dir;
  const std::string path = dir.file("d.m11", Document().text("on " + follow('D') + kEnd).str());
  // Without a date option the field stays a placeholder, so the page does not depend on the day it
  // is made.
  EXPECT_EQ(runM11view({"--page-length=0", path}).out, "on [date]\n");
  EXPECT_EQ(runM11view({"--page-length=0", "--date=2026-12-24", path}).out, "on 2026-12-24\n");
  // The environment variable pins the clock: 0 seconds after the epoch is 1970-01-01, which lets
  // "today" be compared with a fixed text.
  EXPECT_EQ(runM11view({"--page-length=0", "--date=today", path}, "", {{"SOURCE_DATE_EPOCH", "0"}}).out,
            "on 1970-01-01\n");
  // The form of the date is right but February has no 30th day, so this shows that the calendar is
  // checked and the run refused with status 2.
  EXPECT_EQ(runM11view({"--date=2026-02-30", path}).status, 2);
  const std::string a4 = runM11view({"--format=html", "--paper=a4", path}).out;
  EXPECT_NE(a4.find("@page { size: 210mm 297mm; margin: 0; }"), std::string::npos);
  EXPECT_EQ(runM11view({"--paper=legal", path}).status, 2);
  // 60 lines of text on a letter page, 64 on A4.
  Document longer;
  // 62 one-line paragraphs lie between the two capacities: too many for one letter sheet, few
  // enough for one of A4. The form feed that separates sheets tells the two results apart.
  for (int i = 0; i < 62; ++i) longer.text("l" + kEnd);
  const std::string many = dir.file("m.m11", longer.str());
  EXPECT_NE(runM11view({many}).out.find('\f'), std::string::npos);
  EXPECT_EQ(runM11view({"--paper=a4", many}).out.find('\f'), std::string::npos);
}

// The HTML page: standalone, every piece of document text escaped.
class HtmlPage : public ::testing::Test {
 protected:
  // The name can be chosen because the page title is made from it, and the continuous page is the
  // default so that sheet markup stays out of the fragments the tests look for.
  std::string html(const Document &doc, const std::string &name = "d.m11",
                   const std::string &pageLength = "--page-length=0") {
    const auto r = runM11view({"--format=html", pageLength, dir.file(name, doc.str())});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  // A member rather than a local of the helper, so that a test can also write files of its own and
  // run the viewer on them several times.
  ScratchDir dir;
};

TEST_F(HtmlPage, EscapesDocumentTextAndTitle) {
  // Special characters stand both in the text and in the file name, since the two reach the page
  // by different ways: one into the body, the other into the title.
  const std::string out = html(texts({"Fish & \"chips\" <script>alert('x')</script>" + kEnd}),
                               "a&<b>.m11");
  EXPECT_NE(out.find("Fish &amp; &quot;chips&quot; &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("<title>a&amp;&lt;b&gt;.m11</title>"), std::string::npos);
  EXPECT_EQ(out.find("<script"), std::string::npos);
}

TEST_F(HtmlPage, IsOneStandalonePageThatFetchesNothing) {
  const std::string out = html(texts({"x" + kEnd}));
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // for a prefix.
  EXPECT_EQ(out.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(out.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(out.find("<style>"), std::string::npos);
  EXPECT_NE(out.find("monospace"), std::string::npos);
  // Each of these is a way for a page to load or point to something outside itself; the document's
  // text is a mere "x", so a match could come only from the page's own frame.
  for (const char *fetching : {"<script", "<link", "src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(out.find(fetching), std::string::npos) << fetching;
  }
  EXPECT_EQ(out.substr(out.size() - 8), "</html>\n");
}

TEST_F(HtmlPage, ShowsAttributesAlignmentLeadersSpacingAndBlocks) {
  Document doc;
  // The spacing "20" is what gives the paragraphs below the class gap1. The leader set at column 9
  // belongs to the stop at 10: "a" takes column 0, which leaves nine columns of dashes before "b".
  doc.ruler(ruler("20", {{9, '-'}, {10, 'T'}, {40, 'R'}}))
      .text(follow('C') + bytes({133, 1}) + "Bold" + bytes({131}) + kEnd)
      .text("a" + kTab + "b" + kEnd)
      .text("<BH=1>Top<EH=1>" + kEnd);
  const std::string out = html(doc);
  EXPECT_NE(out.find("<div class=\"para centre gap1\">"), std::string::npos) << out;
  EXPECT_NE(out.find("<span class=\"b\">Bold</span>"), std::string::npos);
  EXPECT_NE(out.find("a<span class=\"leader\">---------</span>b"), std::string::npos);
  EXPECT_NE(out.find("<section class=\"block header\">\n<div class=\"l label\">[Header 1]</div>"),
            std::string::npos);
  // The class used on the bold span must also be defined in the page's own style sheet, or the
  // attribute would be marked but not seen.
  EXPECT_NE(out.find(".b { font-weight: bold; }"), std::string::npos);
}

// On the continuous page a footnote stands after the line of its mark,
// each of its runs of one format in a piece of its own with its own
// alignment, as in the body; the body's paragraph goes on after the note.
TEST_F(HtmlPage, GivesEachParagraphOfAFootnoteItsOwnLook) {
  Document doc;
  // With the margin at 20, "one two", the mark and " three four" take 19 columns and " five" no
  // longer fits. The note is therefore due after that line, and the body resumes with "five six".
  doc.ruler(ruler("10", {{20, 'R'}}))
      .text("one two" + follow('F') + "N" + follow('C') + "Title" + kEnd)
      .text("second" + follow('E') + " three four five six" + kEnd);
  const std::string out = html(doc);
  // One long fragment is searched for instead of several short ones, so that the order and nesting
  // of the pieces are checked too. The centring code inside the note starts a new line, and holds
  // for "Title" only: "second" is back at the left.
  EXPECT_NE(out.find("<div class=\"para left\">\n<div class=\"l\">one two<span class=\"ref\">¹</span>"
                     " three four</div>\n</div>\n<section class=\"block footnote\">\n"
                     "<div class=\"l label\">[Footnote]</div>\n"
                     "<div class=\"para left\">\n<div class=\"l\">¹ N</div>\n</div>\n"
                     "<div class=\"para centre\">\n<div class=\"l\">       Title</div>\n</div>\n"
                     "<div class=\"para left\">\n<div class=\"l\">second</div>\n</div>\n"
                     "<div class=\"l label\">[End of footnote]</div>\n</section>\n"
                     "<div class=\"para left\">\n<div class=\"l\">five six</div>"),
            std::string::npos)
      << out;
}

// The lines of an HTML page (div class "l"), tags dropped; a form feed
// before each sheet after the first, as the text view writes them.
std::string linesOf(const std::string &html) {
  std::string lines;
  size_t sheetsSeen = 0;
  for (size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
    // The comparison stops before the closing bracket, so a sheet's tag may carry further
    // attributes.
    if (html.compare(at, 22, "<section class=\"sheet\"") == 0) {
      // No newline is added, because the form feed stands at the front of the sheet's first line
      // and not on a line of its own.
      if (sheetsSeen++ > 0) lines += "\f";
      continue;
    }
    // Accepts the class l alone or as the first of several, as in "l label". The quote or space
    // after the letter keeps out classes that merely begin with it.
    if (html.compare(at, 15, "<div class=\"l\">") != 0 && html.compare(at, 14, "<div class=\"l ") != 0) {
      continue;
    }
    // The line is taken up to the first closing div, which relies on lines holding spans but no
    // div of their own.
    const size_t begin = html.find('>', at) + 1, end = html.find("</div>", begin);
    std::string line = html.substr(begin, end - begin);
    // Removes one tag at a time, from its opening bracket to the next closing one. Brackets in
    // document text arrive escaped and are not touched; since entities are not turned back either,
    // a document compared this way should avoid characters that HTML escapes.
    for (size_t tag; (tag = line.find('<')) != std::string::npos;) {
      line.erase(tag, line.find('>', tag) - tag + 1);
    }
    lines += line + "\n";
  }
  return lines;
}

// The HTML page holds the very lines of the text page, on one continuous
// page and on sheets.
TEST_F(HtmlPage, HoldsTheLinesOfTheTextPage) {
  Document doc;
  // The ruler brings together a left indent, a first-line indent, a stop with a leader and
  // justification, so that one document exercises the wrapping, spacing and tab code behind both
  // formats.
  doc.ruler(ruler("10", {{4, 'L'}, {6, 'B'}, {19, ','}, {20, '>'}, {30, 'J'}}))
      .text("one two three four five six seven eight nine" + kTab + "x" + kEnd)
      .text("<BH=1>Head " + follow('*') + "<EH=1>" + kEnd)
      .text("note" + follow('F') + "Said" + follow('E') + kEnd);
  // Eighty lines are more than two sheets of 30 can hold, so the second round also compares the
  // sheet breaks, the repeated header and its changing number.
  for (int i = 0; i < 80; ++i) doc.text("line " + std::to_string(i) + kEnd);
  const std::string path = dir.file("same.m11", doc.str());
  for (const char *pages : {"--page-length=0", "--page-length=30"}) {
    const std::string text = runM11view({pages, path}).out;
    EXPECT_EQ(linesOf(runM11view({"--format=html", pages, path}).out), text) << pages;
  }
}

}  // namespace
