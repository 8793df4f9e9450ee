// Rulers: the letters of a ruler line and the margins, indents, alignment,
// line spacing and tab stops they give; what is announced only when it
// changed; long and short rulers; and rulers applied again at call starts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "decode_helpers.h"

namespace {

using m11doc::Document;
using m11doc::esc;
using m11test::Calls;
using m11test::decodedCalls;
using m11test::HostStream;
using m11test::join;
using m11test::kCallStart;
using m11test::kEndBreak;
using m11test::ReadCall;

// A ruler text with `digits` at positions 2 and 3 and the given letters at
// their positions; '.' everywhere else.
std::string rulerLine(const std::string &digits, const std::map<int, char> &letters) {
  // The map is ordered, so rbegin() holds the rightmost letter and the text ends with it; without
  // letters only the four characters up to the digits remain. Letters are written after the
  // digits, so positions must start at 4 or they would overwrite a digit.
  const int length = letters.empty() ? 4 : letters.rbegin()->first + 1;
  std::string text(static_cast<std::size_t>(length), '.');
  text.replace(2, 2, digits);
  for (const auto &[position, letter] : letters) text[static_cast<std::size_t>(position)] = letter;
  return text;
}

Calls rulerCalls(const std::string &text) {
  Document doc;
  doc.ruler(text);
  return decodedCalls(doc);
}

// Line spacing from the digits "10", and an empty tab list around `stops`.
Calls spacingAndTabs(const Calls &stops = {}) {
  return join({{"SetLineSpacing 2 240 0 0", "BeginTabList"}, stops, {"EndTabList"}});
}

const std::string kWorkedExample = "..15L.B.-T.D,.<R";
// Columns count from 0 and are 144 wide. 'R' at 15 gives 2160; 'B' at 6 and 'L' at 4 give the
// indents 864 and 576; '<' at 14 gives 2160 - 2016 = 144. 'T' at 9 follows '-' (45) and lands on
// 1296; 'D' at 11 is followed by ',' (44) and preceded by '.', which means a blank leader, 32.
// AddTabStop shows type, alignment character, leader and position.
const Calls kWorkedExampleCalls = {
    "SetMargins 0 2160",     "SetIndents 864 144 576", "SetLineSpacing 2 360 0 0",
    "BeginTabList",          "AddTabStop 1 0 45 1296", "AddTabStop 4 44 32 1584",
    "EndTabList"};

TEST(Ruler, WorkedExample) {
  HostStream stream(Document().ruler(kWorkedExample));
  ASSERT_EQ(stream.open(), 0);
  EXPECT_EQ(stream.readCalls(), join({kCallStart, kWorkedExampleCalls, {kEndBreak}}));
  ASSERT_EQ(stream.host.tabStops.size(), 2u);
  for (const TabStop &stop : stream.host.tabStops) EXPECT_EQ(stop.reserved, 0);
}

// The base 12 adds 12 * 144 = 1728 to both margins: the default right margin 10800 becomes 12528
// and the ruler's 2160 becomes 3888. Index 1 is the call-start announcement; the ruler's own calls
// begin at index 3, after the three announcements.
TEST(Ruler, MarginsCarryTheMarginBase) {
  HostStream stream(Document("12").ruler(kWorkedExample));
  ASSERT_EQ(stream.open(), 0);
  const Calls calls = stream.readCalls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[1], "SetMargins 1728 12528");
  EXPECT_EQ(calls[3], "SetMargins 1728 3888");
}

struct RulerCase {
  std::string text;
  Calls expected;
  const char *why;
};

void expectRulers(const std::vector<RulerCase> &cases) {
  for (const RulerCase &c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(rulerCalls(c.text), c.expected);
  }
}

// The default right margin is 10800, which is column 75, so '<' at column 5 gives 10800 - 720 =
// 10080. SetIndents sends all three indents even when the ruler has only one of their letters.
TEST(Ruler, LettersSetIndentsAndTabStops) {
  expectRulers({
      {"..10", spacingAndTabs(), "digits and no letters: spacing and an empty tab list only"},
      {"..10L", join({{"SetIndents 0 0 576"}, spacingAndTabs()}), "'L' is the third indent"},
      {"..10.B", join({{"SetIndents 720 0 0"}, spacingAndTabs()}), "'B' is the first"},
      {"..10.<", join({{"SetIndents 0 10080 0"}, spacingAndTabs()}),
       "'<' gives the second as right margin minus its position"},
      {"..10L....L", join({{"SetIndents 0 0 1296"}, spacingAndTabs()}), "the later 'L' wins"},
      {"..10T", spacingAndTabs({"AddTabStop 1 0 32 576"}), "'T' is type 1"},
      {"..10W", spacingAndTabs({"AddTabStop 1 0 32 576"}), "'W' is type 1 as well"},
      {"..10>", spacingAndTabs({"AddTabStop 2 0 32 576"}), "'>' is type 2"},
      {"..10V", spacingAndTabs({"AddTabStop 3 0 32 576"}), "'V' is type 3"},
      {"..10D", spacingAndTabs({"AddTabStop 4 46 32 576"}), "'D' is decimal, on '.'"},
      {"..10SUtlbrjdvw0123.,-_ x!", spacingAndTabs(), "every other character is ignored"},
      {"..10\xD4\xCC\xBC\xD2\xFF", spacingAndTabs(),
       "so are the letters' codes plus 128 ('T', 'L', '<', 'R') and 255"},
      {"..10T.V,>", spacingAndTabs({"AddTabStop 1 0 32 576", "AddTabStop 3 0 32 864",
                                    "AddTabStop 2 0 46 1152"}),
       "stops go out left to right; ',' before '>' gives the leader '.'"},
  });
}

TEST(Ruler, LeadersComeFromTheCharacterBefore) {
  const std::map<char, int> leaders = {{',', 46}, {'.', 32}, {'-', 45}, {'_', 95},
                                       {'x', 32}, {'T', 32}, {' ', 32}};
  for (const auto &[before, leader] : leaders) {
    SCOPED_TRACE(std::string("before the letter: '") + before + "'");
    const std::string text = std::string("..10") + before + "T";
    // 'T' before the letter is itself a tab letter at column 4, so that case has a stop at 576
    // ahead of the tested one at 5 * 144 = 720.
    EXPECT_EQ(rulerCalls(text),
              spacingAndTabs(join({before == 'T' ? Calls{"AddTabStop 1 0 32 576"} : Calls{},
                                   {"AddTabStop 1 0 " + std::to_string(leader) + " 720"}})));
  }
  // A letter at position 4 takes its leader from the second digit: "1-"
  // counts as 10 - 3 = 7, whose spacing is 12 * 7 + 6 = 90.
  EXPECT_EQ(rulerCalls("..1-T"), Calls({"SetLineSpacing 2 180 0 0", "BeginTabList",
                                        "AddTabStop 1 0 45 576", "EndTabList"}));
}

TEST(Ruler, DecimalStopsAlignOnTheCharacterAfter) {
  for (char after : std::string("$%()*,./:=")) {
    SCOPED_TRACE(std::string("after 'D': '") + after + "'");
    EXPECT_EQ(rulerCalls(std::string("..10D") + after),
              spacingAndTabs({"AddTabStop 4 " + std::to_string(after) + " 32 576"}));
  }
  // These fall back to '.', 46. '&' and ';' have codes right beside accepted characters, so a test
  // by code range could let them through; the empty string puts 'D' at the very end of the ruler,
  // with no character after it.
  for (const std::string after : {"&", "5", "", ";"}) {
    SCOPED_TRACE("after 'D': '" + after + "'");
    EXPECT_EQ(rulerCalls("..10D" + after), spacingAndTabs({"AddTabStop 4 46 32 576"}));
  }
}

TEST(Ruler, AtMostFortyTabStops) {
  Calls forty;
  for (int i = 0; i < 40; ++i) {
    forty.push_back("AddTabStop 1 0 32 " + std::to_string((4 + i) * 144));
  }
  EXPECT_EQ(rulerCalls("..10" + std::string(45, 'T')), spacingAndTabs(forty));
  // Letters after the fortieth stop still count; only further stops do not.
  EXPECT_EQ(rulerCalls("..10" + std::string(40, 'T') + "DL"),
            join({{"SetIndents 0 0 " + std::to_string(45 * 144)}, spacingAndTabs(forty)}));
}

// The two characters count as n = 10 * (first - 48) + (second - 48), and the value is twice 12 *
// n, with 6 added before doubling when n leaves 2 on division by 5. "12" gives 12 * 12 + 6 = 150,
// so 300; "05" gives 60, so 120. Characters other than digits are not refused: " 5" is -160 + 5 =
// -155, and -155 * 24 = -3720.
TEST(Ruler, LineSpacingFromTheTwoDigits) {
  struct SpacingCase {
    std::string digits;
    int32_t value;  // the second argument of SetLineSpacing
    const char *why;
  };
  const SpacingCase cases[] = {
      {"05", 120, "12 per unit, twice"},
      {"10", 240, ""},
      {"12", 300, "ending in 2 adds a half unit"},
      {"15", 360, ""},
      {"17", 420, "ending in 7 adds a half unit"},
      {"20", 480, ""},
      {"22", 540, ""},
      {"07", 180, ""},
      {"00", 0, ""},
      {"99", 2376, ""},
      {" 5", -3720, "a space counts -16: -155 held unsigned, remainder 1"},
      {"ab", 12960, "letters count their code minus 48: 540"},
  };
  for (const SpacingCase &c : cases) {
    SCOPED_TRACE("digits '" + c.digits + "' " + c.why);
    EXPECT_EQ(rulerCalls(".." + c.digits),
              Calls({"SetLineSpacing 2 " + std::to_string(c.value) + " 0 0", "BeginTabList",
                     "EndTabList"}));
  }
}

// 'J' and 'R' both set the right margin at their column, but the two results go out at different
// times: alignment at each change while the letters are walked, the margin once after the last of
// them. Thus 'J' at 70 and 'R' at 72 give two SetAlignment calls and the single margin 72 * 144 =
// 10368.
TEST(Ruler, JustifyAndRightMarginLetters) {
  expectRulers({
      {rulerLine("10", {{70, 'J'}, {72, 'R'}}),
       join({{"SetAlignment 4", "SetAlignment 1", "SetMargins 0 10368"}, spacingAndTabs()}),
       "'J' justifies at once, a later 'R' ends it; the margin is the last one's"},
      {rulerLine("10", {{75, 'J'}}), join({{"SetAlignment 4"}, spacingAndTabs()}),
       "'J' at the default margin: no SetMargins"},
      {rulerLine("10", {{75, 'R'}}), spacingAndTabs(), "'R' at the default margin: nothing"},
      {rulerLine("10", {{20, 'J'}, {30, 'J'}}),
       join({{"SetAlignment 4", "SetMargins 0 4320"}, spacingAndTabs()}),
       "a second 'J' is not announced again"},
      {rulerLine("10", {{5, '<'}, {10, 'R'}}),
       join({{"SetMargins 0 1440", "SetIndents 0 720 0"}, spacingAndTabs()}),
       "the indents use the right margin of the same ruler"},
      {rulerLine("10", {{10, 'R'}}), join({{"SetMargins 0 1440"}, spacingAndTabs()}),
       "a margin alone does not repeat SetIndents"},
      {rulerLine("10", {{10, 'J'}, {11, 'J'}, {12, 'R'}, {13, 'J'}, {14, 'R'}, {15, 'R'}}),
       join({{"SetAlignment 4", "SetAlignment 1", "SetAlignment 4", "SetAlignment 1",
              "SetMargins 0 2160"},
             spacingAndTabs()}),
       "every change between 'J' and 'R' is announced, in column order"},
  });
}

TEST(Ruler, WithinACallOnlyWhatChangedIsAnnounced) {
  // Changes are judged by the letters' columns and not by the numbers that would be sent. b moves
  // 'R' from 13 to 15, which would make the second indent 2160 - 1152 = 1008 in place of 720, yet
  // no SetIndents goes out. Once d moves '<' to 9, the indent is worked out with the current
  // margin: 2160 - 1296 = 864.
  const std::string a = rulerLine("10", {{4, 'L'}, {6, 'B'}, {8, '<'}, {13, 'R'}});
  const std::string b = rulerLine("10", {{4, 'L'}, {6, 'B'}, {8, '<'}, {15, 'R'}});
  const std::string d = rulerLine("10", {{4, 'L'}, {6, 'B'}, {9, '<'}, {15, 'R'}});
  const std::string f = rulerLine("10", {{7, 'B'}});
  Document doc;
  doc.ruler(a).ruler(b).ruler(b).ruler(d).ruler("..10").ruler(f).ruler("..10J").ruler("..10R");
  // Line spacing and the tab list are repeated for every ruler, changed or not; the rule of
  // announcing only changes holds for margins, indents and alignment.
  const Calls expected = join({
      {"SetMargins 0 1872", "SetIndents 864 720 576"}, spacingAndTabs(),  // a
      {"SetMargins 0 2160"}, spacingAndTabs(),                            // b moves 'R' only
      spacingAndTabs(),                                                   // b again
      {"SetIndents 864 864 576"}, spacingAndTabs(),                       // d moves '<' only
      spacingAndTabs(),                                   // no letters: everything stays
      {"SetIndents 1008 864 576"}, spacingAndTabs(),      // 'B' alone; 'L' and '<' stay
      {"SetAlignment 4", "SetMargins 0 576"}, spacingAndTabs(),  // 'J'
      {"SetAlignment 1"}, spacingAndTabs(),               // 'R' after a justified ruler
  });
  EXPECT_EQ(decodedCalls(doc), expected);
}

TEST(Ruler, LongRulersKeepTheirFirst251Characters) {
  {
    SCOPED_TRACE("a ruler record of 300 characters");
    // Column 250 is the last of the 251 characters kept, so its 'T' gives 250 * 144 = 36000; the
    // 'T' at 251 and the 'J' at 280 must leave no trace.
    const std::string text = rulerLine("10", {{250, 'T'}, {251, 'T'}, {280, 'J'}, {299, '.'}});
    EXPECT_EQ(rulerCalls(text), spacingAndTabs({"AddTabStop 1 0 32 36000"}));
  }
  {
    SCOPED_TRACE("252 characters: the last is cut");
    const std::string text = rulerLine("10", {{250, 'L'}, {251, 'J'}});
    EXPECT_EQ(rulerCalls(text), join({{"SetIndents 0 0 36000"}, spacingAndTabs()}));
  }
  {
    SCOPED_TRACE("a NUL inside the ruler body ends the text");
    // The explicit length 7 carries the NUL and the 'T' behind it into the string; built from the
    // pointer alone, the string would stop at the NUL and the case would test nothing.
    EXPECT_EQ(rulerCalls(std::string("..10T\0T", 7)), spacingAndTabs({"AddTabStop 1 0 32 576"}));
  }
}

TEST(Ruler, RulersShorterThanFourCharactersHaveNoDigitsAndNoColumns) {
  const Calls nothing = {"SetLineSpacing 2 0 0 0", "BeginTabList", "EndTabList"};
  // Without '<' the second indent is the right margin minus 10800, so the margin 20 * 144 = 2880
  // gives -7920; at the default margin the same rule gives 0.
  const std::string earlier = rulerLine("15", {{4, 'L'}, {9, 'T'}, {10, 'D'}, {20, 'J'}});
  const Calls earlierCalls = {"SetAlignment 4",          "SetMargins 0 2880",
                              "SetIndents 0 -7920 576",  "SetLineSpacing 2 360 0 0",
                              "BeginTabList",            "AddTabStop 1 0 32 1296",
                              "AddTabStop 4 46 32 1440", "EndTabList"};
  for (const std::string text : {"", ".", "..", "..1"}) {
    SCOPED_TRACE("ruler '" + text + "'");
    EXPECT_EQ(rulerCalls(text), nothing);
    Document doc;
    doc.ruler(earlier).ruler(text);
    EXPECT_EQ(decodedCalls(doc), join({earlierCalls, nothing}))
        << "nothing of the earlier, longer ruler may show through";
  }
}

// Reads `doc` answering 1 to every break; the calls of each read call.
const std::string kEndAnsweredOne = "SignalBreak 2 0 -> 1";

std::vector<Calls> callsPerRead(const Document &doc) {
  HostStream stream(doc);
  // The end break is answered 1 as well, but that leads to no further read: two stops and the end
  // make three reads.
  stream.host.defaultAnswer = 1;
  EXPECT_EQ(stream.open(), 0);
  std::vector<Calls> out;
  for (const ReadCall &r : m11test::readToEnd(stream)) out.push_back(r.calls);
  return out;
}

TEST(Ruler, TheLastRulerIsAppliedAgainAtEveryCallStart) {
  const std::string stop = esc(133, 4) + "A";
  const std::vector<Calls> reads =
      callsPerRead(Document().ruler(kWorkedExample).text(stop).text(stop).text("z"));
  ASSERT_EQ(reads.size(), 3u);
  // The first read gets these calls from the ruler record itself, the later ones from the ruler
  // text kept since then, and both must look alike.
  const Calls start = join({kCallStart, kWorkedExampleCalls});
  for (std::size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE("read call " + std::to_string(i));
    ASSERT_GE(reads[i].size(), start.size());
    EXPECT_EQ(Calls(reads[i].begin(), reads[i].begin() + static_cast<long>(start.size())), start);
  }
  {
    SCOPED_TRACE("a short ruler is applied again the same way");
    const std::vector<Calls> shortReads = callsPerRead(Document().ruler("..1").text(stop));
    ASSERT_EQ(shortReads.size(), 2u);
    EXPECT_EQ(shortReads[1], join({kCallStart, {"SetLineSpacing 2 0 0 0", "BeginTabList",
                                                "EndTabList", kEndAnsweredOne}}));
  }
  {
    SCOPED_TRACE("an empty ruler counts as no ruler at the next call start");
    const std::vector<Calls> emptyReads =
        callsPerRead(Document().ruler(kWorkedExample).ruler("").text(stop));
    ASSERT_EQ(emptyReads.size(), 2u);
    EXPECT_EQ(emptyReads[1], join({kCallStart, {kEndAnsweredOne}}));
  }
  {
    SCOPED_TRACE("a justifying ruler justifies again after the call start's alignment 1");
    const std::vector<Calls> jReads = callsPerRead(Document().ruler("..10J").text(stop));
    ASSERT_EQ(jReads.size(), 2u);
    EXPECT_EQ(jReads[1], join({kCallStart, {"SetAlignment 4", "SetMargins 0 576"},
                               spacingAndTabs(), {kEndAnsweredOne}}));
  }
}

// The layout of a ruler is kept between calls; another text in the save
// area, even one of the same length, must be worked out afresh, and so
// must every ruler of a stream opened again.
TEST(Ruler, ARestoredRulerReplacesTheOneAppliedBefore) {
  // Both texts are ten characters long and differ in digits, tab letter and margin letter, so a
  // layout recognised by its length alone would be taken for the wrong ruler.
  const std::string a = rulerLine("10", {{6, 'T'}, {9, 'R'}});
  const std::string b = rulerLine("15", {{6, 'D'}, {9, 'J'}});
  HostStream stream(Document().ruler(a).text(esc(133, 4) + "A").text("z"));
  stream.host.defaultAnswer = 1;
  ASSERT_EQ(stream.open(), 0);
  const Calls aCalls = {"SetMargins 0 1296", "SetLineSpacing 2 240 0 0", "BeginTabList",
                        "AddTabStop 1 0 32 864", "EndTabList"};
  const Calls firstRead = join({kCallStart, aCalls, {"SignalBreak 1 0 -> 1"}});
  EXPECT_EQ(stream.readCalls(), firstRead);
  ASSERT_EQ(stream.open(), 0);
  EXPECT_EQ(stream.readCalls(), firstRead) << "the stream opened again";
  m11test::SaveArea block = stream.saveArea();
  // The ruler text starts at byte 8 of the save area; the extra byte copies the terminating NUL.
  // The file position stays after the first stop, so the restored ruler is followed by "z" and not
  // by the ruler record of the file.
  std::memcpy(block.data() + 8, b.data(), b.size() + 1);
  stream.restore(block);
  EXPECT_EQ(stream.readCalls(),
            join({kCallStart,
                  {"SetAlignment 4", "SetMargins 0 1296", "SetLineSpacing 2 360 0 0",
                   "BeginTabList", "AddTabStop 4 46 32 864", "EndTabList", "EmitChar 122",
                   kEndAnsweredOne}}));
}

TEST(Ruler, ARestoredRulerWithoutANulIsReadTo251Characters) {
  HostStream stream(Document().text("z"));
  ASSERT_EQ(stream.open(), 0);
  m11test::SaveArea block{};
  // 'L' takes the last place that is read and 'J' the first beyond it, so reading one character
  // too few loses the indent and one too many adds alignment 4.
  const std::string text = rulerLine("10", {{250, 'L'}, {251, 'J'}});
  ASSERT_EQ(text.size(), 252u);
  std::memcpy(block.data() + 8, text.data(), text.size());
  stream.restore(block);
  EXPECT_EQ(stream.readCalls(),
            join({kCallStart, {"SetIndents 0 0 36000"}, spacingAndTabs(),
                  {"EmitChar 122", kEndBreak}}));
}

}  // namespace
