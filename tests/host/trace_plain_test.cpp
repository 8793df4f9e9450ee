// m11view --format=trace and --format=plain on small built documents.
#include <gtest/gtest.h>

#include "m11view_runner.h"

namespace {

using m11doc::bytes;
using m11doc::Document;
using m11host::follow;
using m11host::kEnd;
using m11host::kTab;
using m11host::runM11view;
using m11host::ScratchDir;

// The last line gets its newline too, so results can be joined with + without a separator.
std::string lines(std::initializer_list<const char *> ls) {
  std::string s;
  for (const char *l : ls) s.append(l).append("\n");
  return s;
}

// Margin base 2 columns, a ruler with one '-' tab stop at column 5, a
// paragraph, then an unknown command (class 1 text) in the last paragraph.
std::string traceDocument() {
  // No paragraph end follows another here: "Hi" and "A<Zz=1>" are separate text records, each
  // closed by its own kEnd, which is what gives the two "SignalBreak 1" lines in the tests.
  return Document("2 ").ruler("..10-T").text("Hi" + kEnd).text("A<Zz=1>" + kEnd).str();
}

// A line with '>' names the entry point called and one with '<' the value it returned. These are
// the calls made once per run, before the first read.
const char *const kHead[] = {"> VwStreamOpen", "< 0", "> VwStreamSection", "SetSectionKind 0", "< 0"};

// Does the work of lines() again because kHead is an array, and lines() takes only a braced list.
std::string head() {
  std::string s;
  for (const char *l : kHead) s.append(l).append("\n");
  return s;
}

// One column is 144 units: margin base 2 puts the left margin at 2 * 144 = 288, and the right one
// at 288 + 10800 = 11088. The tests without a margin base expect 0 and 10800 instead.
const std::string kCallStart = lines({"> VwStreamRead", "SetAlignment 1", "SetMargins 288 11088",
                                      "SetIndents 0 0 0"});
// The stop's arguments are type, decimal character, leader and position: 45 is the code of '-',
// and 720 is 5 columns of 144.
const std::string kRuler =
    lines({"SetLineSpacing 2 240 0 0", "BeginTabList", "AddTabStop 1 0 45 720", "EndTabList"});
const std::string kHi = lines({"EmitChar 72", "EmitChar 105"});
// Only 'A' (65) is an ordinary character. The unknown command comes through whole, brackets
// included, one character at a time with class 1: 60 is '<', 90 'Z', 122 'z', 61 '=', 49 '1' and
// 62 '>'.
const std::string kCommand =
    lines({"EmitChar 65", "EmitCharClass 60 1", "EmitCharClass 90 1", "EmitCharClass 122 1",
           "EmitCharClass 61 1", "EmitCharClass 49 1", "EmitCharClass 62 1"});

TEST(Trace, EveryCallOfADocumentWithAllAnswersZero) {
  ScratchDir dir;
  const auto r = runM11view({"--format=trace", dir.file("t.m11", traceDocument())});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Without --answers each break is answered 0, so a single read runs through both paragraph ends
  // to break 2 and returns -1, the end of the document.
  EXPECT_EQ(r.out, head() + kCallStart + kRuler + kHi + "SignalBreak 1 0 -> 0\n" + kCommand +
                       lines({"SignalBreak 1 0 -> 0", "SignalBreak 2 0 -> 0", "< -1"}));
}

// An answer 1 to break 1 ends the read; the next read repeats the call-start
// announcements and the ruler. Digits after the first 1 count too ("2" is
// not a stop), and after the last digit the answers are 0.
TEST(Trace, AnswersStopTheReadWhereTheyAreOne) {
  ScratchDir dir;
  const auto r = runM11view({"--format=trace", "--answers=12", dir.file("t.m11", traceDocument())});
  EXPECT_EQ(r.status, 0);
  // The 1 makes the first read return 0 instead of -1, and another read follows. It starts again
  // from kCallStart and kRuler but not from head(), since the stream is not opened a second time,
  // and it goes on with the second paragraph without repeating "Hi".
  EXPECT_EQ(r.out, head() + kCallStart + kRuler + kHi + "SignalBreak 1 0 -> 1\n< 0\n" + kCallStart +
                       kRuler + kCommand +
                       lines({"SignalBreak 1 0 -> 2", "SignalBreak 2 0 -> 0", "< -1"}));
}

// Answers go to every break in order: 0 to break 6 announces the header at
// once, 1 to break 7 at the end of the document makes the read return 0.
TEST(Trace, AnswersReachSubdocumentBreaks) {
  ScratchDir dir;
  const auto r =
      runM11view({"--format=trace", "--answers=01", dir.file("h.m11", Document().text("<BH=1>").str())});
  const std::string callStart = lines({"> VwStreamRead", "SetAlignment 1", "SetMargins 0 10800",
                                       "SetIndents 0 0 0"});
  // The document has no ruler, so only the call start is repeated. The stop comes at break 7,
  // which ends the subdocument, so the second read does not announce BeginSubdocument again and
  // has just break 2 left.
  EXPECT_EQ(r.out, head() + callStart +
                       lines({"SignalBreak 6 0 -> 0", "BeginSubdocument 1 3", "EmitCharClass 60 7",
                              "EmitCharClass 66 7", "EmitCharClass 72 7", "EmitCharClass 61 7",
                              "EmitCharClass 49 7", "EmitCharClass 62 7", "SignalBreak 7 0 -> 1",
                              "< 0"}) +
                       callStart + lines({"SignalBreak 2 0 -> 0", "< -1"}));
}

// Attribute, special, literal and subdocument calls, each with its
// arguments in order.
TEST(Trace, EveryRoutineLineCarriesItsArguments) {
  ScratchDir dir;
  // The pieces match the expected lines in order: 133 1 gives "SetAttribute 2 1", 131
  // "SetAttribute 2 0", the tab "EmitSpecial 1 1", and 133 52 200 "EmitCharClass 200 2". The two
  // follow codes open and close the subdocument, and as there is no kEnd no break 1 is expected.
  const std::string body = bytes({133, 1}) + "B" + bytes({131}) + kTab + bytes({133, 52, 200}) +
                           follow('F') + follow('E');
  const auto r = runM11view({"--format=trace", dir.file("r.m11", Document().text(body).str())});
  EXPECT_EQ(r.out, head() +
                       lines({"> VwStreamRead", "SetAlignment 1", "SetMargins 0 10800",
                              "SetIndents 0 0 0", "SetAttribute 2 1", "EmitChar 66",
                              "SetAttribute 2 0", "EmitSpecial 1 1", "EmitCharClass 200 2",
                              "SignalBreak 6 0 -> 0", "BeginSubdocument 3 0",
                              "SignalBreak 7 0 -> 0", "SignalBreak 2 0 -> 0", "< -1"}));
}

// Each entry of records becomes a text record of its own, so a case can split a paragraph between
// records. The why serves as test name, as printed value and as failure message.
struct PlainCase {
  const char *why;
  std::vector<std::string> records;
  std::string expected;
};

// Found by gtest through argument-dependent lookup; without it a failing case would be printed as
// the raw bytes of the struct.
void PrintTo(const PlainCase &c, std::ostream *os) { *os << c.why; }

// gtest accepts only letters, digits and underscores in these names and wants them unique in the
// suite, so two cases must not have a why that comes out the same.
std::string nameOf(const ::testing::TestParamInfo<PlainCase> &info) {
  return m11host::caseName(info.param.why);
}

class Plain : public ::testing::TestWithParam<PlainCase> {};

TEST_P(Plain, GivesTheTextOneLinePerParagraph) {
  Document doc;
  for (const auto &body : GetParam().records) doc.text(body);
  ScratchDir dir;
  const auto r = runM11view({"--format=plain", dir.file("p.m11", doc.str())});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, GetParam().expected) << GetParam().why;
}

// The header case shows both rules at once: "x<BH=1>y<Zz=1>z<EH=1>" gives "x yz", as the unknown
// command vanishes without a gap between y and z while the header's start puts a space after x.
INSTANTIATE_TEST_SUITE_P(
    Cases, Plain,
    ::testing::Values(
        PlainCase{"paragraphs; the end of the document adds no empty line",
                  {"Hello" + kEnd, "World" + kEnd},
                  "Hello\nWorld\n"},
        PlainCase{"empty paragraphs stay; text after the last break ends the output",
                  {kEnd, kEnd, "x"},
                  "\n\nx\n"},
        PlainCase{"a paragraph may span records", {"one ", "two" + kEnd}, "one two\n"},
        PlainCase{"tabs are tab characters", {"a" + kTab + "b" + kEnd}, "a\tb\n"},
        PlainCase{"embedded commands, known and unknown, are left out; the header's words "
                  "stay apart from the paragraph's",
                  {"x<BH=1>y<Zz=1>z<EH=1>" + kEnd},
                  "x yz\n"},
        PlainCase{"a footnote inside a paragraph is set apart by one space on each side",
                  {"year" + follow('F') + "Note." + follow('E') + "next" + kEnd},
                  "year Note. next\n"},
        PlainCase{"no second space where the text has one, none at the paragraph's end",
                  {"year " + follow('F') + "Note." + follow('E') + " next" + follow('F') + "End" +
                   follow('E') + kEnd},
                  "year Note. next End\n"},
        PlainCase{"unknown follow codes are left out, literal characters kept",
                  {"a" + follow('q') + "b" + bytes({133, 52, 200}) + kEnd},
                  "ab╚\n"},
        PlainCase{"code page 437 glyphs: paragraph sign, arrows, accented letters",
                  {bytes({133, 64}) + "U{|}" + bytes({129, 64, 126, 129, 128, 'i'}) + kEnd},
                  "¶←↑→↓é\n"},
        PlainCase{"non-breaking space, soft hyphen, page break and fields",
                  {"a" + follow('~') + "b" + follow('-') + "c" + follow('B') + "d" + follow('*') +
                   follow('D') + kEnd},
                  "a\u00A0bc\fd\n"},
        PlainCase{"a '<' that starts no command is text", {"a <b> c<" + kEnd}, "a <b> c<\n"}),
    nameOf);

}  // namespace
