// Embedded commands: where a command stands, how its name is matched
// against the keyword list, the subdocuments that six keywords open and
// close, and how the command's text reaches the host.
#include <gtest/gtest.h>

#include <set>

#include "decode_helpers.h"

namespace {

using m11doc::bytes;
using m11doc::Document;
using m11doc::esc;
using m11test::Calls;
using m11test::classChars;
using m11test::decodedCalls;
using m11test::emitChars;
using m11test::expectBodies;
using m11test::join;
using m11test::kCallStart;
using m11test::kEndBreak;
using m11test::textCalls;

// The same string is logged when a closing keyword does the closing, so its place in the expected
// list is what tells the two apart: here it stands after the last text, there before the keyword's
// own text.
const std::string kCloseAtEnd = "SignalBreak 7 0 -> 0";  // the end closing what is open

// Holds for a host that answers 0 to break 6, where the announcement follows at once. With the
// answer 1 the BeginSubdocument entry moves to the next call, so that case has to spell out its
// log by hand.
Calls opens(int kind, int variant) {
  return {"SignalBreak 6 0 -> 0",
          "BeginSubdocument " + std::to_string(kind) + " " + std::to_string(variant)};
}
// The class number is how the log shows whether the name matched: the command's text reaches the
// host in both cases, as class 7 for a keyword and class 1 for any other name.
Calls recognised(std::string_view text) { return classChars(text, 7); }
Calls unknown(std::string_view text) { return classChars(text, 1); }

TEST(Commands, WorkedExampleOpensThenClosesASubdocument) {
  EXPECT_EQ(textCalls("x<BH=1>y"),
            join({emitChars("x"), opens(1, 3), recognised("<BH=1>"), emitChars("y"),
                  {kCloseAtEnd}}));
  // A closing keyword reports break 7 before its own text, just as an opening one reports break 6
  // before its own. As <EF=2> has already closed the subdocument, no second break 7 comes at the
  // end.
  EXPECT_EQ(textCalls("x<BH=1>y<EF=2>"),
            join({emitChars("x"), opens(1, 3), recognised("<BH=1>"), emitChars("y"),
                  {"SignalBreak 7 0 -> 0"}, recognised("<EF=2>")}));
}

TEST(Commands, WhereACommandStands) {
  // "<BH=" takes offsets 0 to 3 counted from the '<', so 36 digits fill 4 to 39 and put the '>' at
  // 40, the furthest place accepted. One digit more puts it at 41.
  const std::string digits36(36, '1');
  const std::string digits37(37, '1');
  // Each row gives a body, the calls expected for it and the reason. The row with a NUL passes the
  // length 7 to std::string, because the literal alone would end at the NUL and lose "=1>".
  expectBodies({
      {"<Note=1>", unknown("<Note=1>"), "a name that is no keyword: class 1, nothing else"},
      {"<abc", emitChars("<abc"), "no '>': ordinary text"},
      {"<ab>", emitChars("<ab>"), "no '=' before the '>': ordinary text"},
      {"<BH=" + digits36 + ">",
       join({opens(1, 3), recognised("<BH=" + digits36 + ">"), {kCloseAtEnd}}),
       "the '>' 40 bytes after the '<' still ends a command"},
      {"<BH=" + digits37 + ">", emitChars("<BH=" + digits37 + ">"),
       "41 bytes after the '<' is too far"},
      {"<=1>", emitChars("<=1>"), "'=' right after '<': an empty name"},
      {"<  =1>", emitChars("<  =1>"), "only spaces before '=': an empty name"},
      {"<!/=1>", emitChars("<!/=1>"), "only bytes below '0' before '=': an empty name"},
      {"<B H = 1>", join({opens(1, 3), recognised("<B H = 1>"), {kCloseAtEnd}}),
       "spaces are dropped from the name and value but reported in the text"},
      {"<BH=1=2>", unknown("<BH=1=2>"), "two '=': the name runs to the last one"},
      {"<BH=1>>", join({opens(1, 3), recognised("<BH=1>"), emitChars(">"), {kCloseAtEnd}}),
       "the first '>' ends the command"},
      {"<x<BH=1>", unknown("<x<BH=1>"), "a second '<' is part of the first command's name"},
      {"<LS=\xE9\x01>", recognised("<LS=\xE9\x01>"),
       "bytes above 127 and control bytes are reported as they stand"},
      {std::string("<BH\0=1>", 7),
       join({opens(1, 3), recognised(std::string("<BH\0=1>", 7)), {kCloseAtEnd}}),
       "a NUL inside is dropped from the name but reported in the text"},
      {"<BH=1" + bytes({3}) + ">", join({opens(1, 3), recognised("<BH=1\x03>"), {kCloseAtEnd}}),
       "a control byte inside is text of the command, not two spaces"},
      {"<BH=1" + bytes({133, 1}) + ">",
       join({opens(1, 3), recognised("<BH=1" + bytes({133, 1}) + ">"), {kCloseAtEnd}}),
       "an escape sequence inside is text of the command, no attribute goes on"},
      {"<B" + bytes({133}) + "H=1>", unknown("<B" + bytes({133}) + "H=1>"),
       "an escape byte in the name is a name character"},
  });
}

TEST(Commands, ACommandNeverContinuesPastItsRecord) {
  {
    SCOPED_TRACE("the '>' is in the next record");
    Document doc;
    // Two text() calls make two records. The bytes of both still come out as ordinary characters,
    // so an unfinished command loses no text.
    doc.text("<BH=1").text(">");
    EXPECT_EQ(decodedCalls(doc), emitChars("<BH=1>"));
  }
  {
    SCOPED_TRACE("an earlier, longer record left a '>' just past this body");
    Document doc;
    // The first body has its '>' at index 6, while the second is only 5 bytes long. A search
    // bounded by the 40-byte reach alone, and not by the length of the body, could run on to a '>'
    // left over from the first.
    doc.text("aaaaaa>").text("<BH=1");
    EXPECT_EQ(decodedCalls(doc), emitChars("aaaaaa><BH=1"));
  }
  {
    SCOPED_TRACE("a '<' as the last byte");
    EXPECT_EQ(textCalls("ab<"), emitChars("ab<"));
  }
}

TEST(Commands, NamesMatchByTheirRequiredPart) {
  // In the keyword list the capitals plus the first lowercase letter form the required part, which
  // a name must spell in capitals; what follows is limited only by the keyword's full length. For
  // "PItch" that is PIT and 5 characters: PITXX fits, PI is too short, and PITCHES with 7 is too
  // long.
  expectBodies({
      {"<bh=1>", unknown("<bh=1>"), "names are not case-folded"},
      {"<Bh=1>", unknown("<Bh=1>"), "a lowercase letter in the required part never matches"},
      {"<FOnt=x>", recognised("<FOnt=x>"), "after the required part the case does not matter"},
      {"<Font=x>", unknown("<Font=x>"), "the required part of Font ends with its 'o'"},
      {"<CI=1>", recognised("<CI=1>"), "CI is a keyword of its own"},
      {"<CIR=1>", unknown("<CIR=1>"), "CIRcle needs CIRC, and CI is only two characters"},
      {"<PITXX=1>", recognised("<PITXX=1>"), "after the required part characters only count"},
      {"<PITCHES=1>", unknown("<PITCHES=1>"), "longer than the keyword"},
      {"<PI=1>", unknown("<PI=1>"), "the required part includes the first lowercase letter"},
  });
}

TEST(Commands, OnlyTheNamesBytesFromZeroUpCount) {
  // Bytes below '0' (48), such as the space and '/', are dropped before the name is measured, so
  // "PITCH " counts 5 characters and "PITCH X" counts 6. '=' is 61 and therefore stays when it is
  // not the last one: "B H=\x01" becomes "BH=", three characters, which no longer fits the two of
  // BH.
  expectBodies({
      {"<PITCH =1>", recognised("<PITCH =1>"), "a space after the name does not make it longer"},
      {"<PIT CH=1>", recognised("<PIT CH=1>"), "nor one inside it"},
      {"<PITCH X=1>", unknown("<PITCH X=1>"), "but a further letter does"},
      {"<B=1>", unknown("<B=1>"), "one letter spells no keyword"},
      {"<B /=1>", unknown("<B /=1>"), "nor one letter and bytes below '0'"},
      {"<@H=1>", unknown("<@H=1>"), "the byte before 'A' begins no keyword"},
      {"<[H=1>", unknown("<[H=1>"), "nor the byte after 'Z'"},
      {"<B[=1>", unknown("<B[=1>"), "nor is the byte after 'Z' a second letter"},
      {"<BH= 2>", join({opens(1, 1), recognised("<BH= 2>"), {kCloseAtEnd}}),
       "a space in the value is passed over on the way to the digit"},
      {"<B H=\x01=2>", unknown("<B H=\x01=2>"),
       "the last '=' ends the name also with a control byte before it"},
  });
}

TEST(Commands, SubdocumentKeywordsOpenAndClose) {
  // For BH and BF the value is scanned for the first '1' or '2': '1' gives variant 3, '2' gives
  // variant 1, and with neither the previous variant stays, which is 0 at the start of a document.
  // BC scans for '1' alone, so in "21" it passes the '2' and opens kind 4 with variant 0. The
  // closing keywords do not compare kinds, and without a matching digit they report no break.
  expectBodies({
      {"<BH=>", join({opens(1, 0), recognised("<BH=>"), {kCloseAtEnd}}),
       "no digit: kind 1, the variant as it was"},
      {"<BH=2>", join({opens(1, 1), recognised("<BH=2>"), {kCloseAtEnd}}), "'2' is variant 1"},
      {"<BH=21>", join({opens(1, 1), recognised("<BH=21>"), {kCloseAtEnd}}),
       "the first digit found decides"},
      {"<BH=x2>", join({opens(1, 1), recognised("<BH=x2>"), {kCloseAtEnd}}),
       "other characters before the digit are passed over"},
      {"<BH=a1b2>", join({opens(1, 3), recognised("<BH=a1b2>"), {kCloseAtEnd}}),
       "'1' first is variant 3"},
      {"<BF=1>", join({opens(2, 3), recognised("<BF=1>"), {kCloseAtEnd}}), "BF opens kind 2"},
      {"<BF=2>", join({opens(2, 1), recognised("<BF=2>"), {kCloseAtEnd}}), "BF with '2'"},
      {"<BH=1><BF=>",
       join({opens(1, 3), recognised("<BH=1>"), opens(2, 3), recognised("<BF=>"),
             {kCloseAtEnd}}),
       "a new subdocument replaces the old one without break 7 and keeps its variant"},
      {"<BC=1>", join({opens(4, 0), recognised("<BC=1>"), {kCloseAtEnd}}), "BC opens kind 4"},
      {"<BH=2><BC=21>",
       join({opens(1, 1), recognised("<BH=2>"), opens(4, 0), recognised("<BC=21>"),
             {kCloseAtEnd}}),
       "BC looks for '1' only and sets variant 0"},
      {"<BC=2>", recognised("<BC=2>"), "BC without a '1' opens nothing"},
      {"<BC=>", recognised("<BC=>"), "nor with an empty value"},
      {"<EH=>", recognised("<EH=>"), "a closing keyword without a digit closes nothing"},
      {"<EH=0>", recognised("<EH=0>"), "nor with another digit"},
      {"<BH=1><EF=>", join({opens(1, 3), recognised("<BH=1>"), recognised("<EF=>"),
                           {kCloseAtEnd}}),
       "EF without a digit leaves the subdocument open"},
      {"<BH=1><EC=x>", join({opens(1, 3), recognised("<BH=1>"), recognised("<EC=x>"),
                            {kCloseAtEnd}}),
       "EC without a digit leaves it open too"},
      {"<EH=1>", join({{"SignalBreak 7 0 -> 0"}, recognised("<EH=1>")}),
       "closing with nothing open still reports break 7"},
      {"<BH=1><EC=1>",
       join({opens(1, 3), recognised("<BH=1>"), {"SignalBreak 7 0 -> 0"}, recognised("<EC=1>")}),
       "EC closes whatever is open; nothing is left for the end"},
      {"<BF=2><EH=2>",
       join({opens(2, 1), recognised("<BF=2>"), {"SignalBreak 7 0 -> 0"}, recognised("<EH=2>")}),
       "EH closes a kind-2 subdocument too"},
      {"<bc=1><eh=1>", join({unknown("<bc=1>"), unknown("<eh=1>")}),
       "lowercase subdocument names are no keywords"},
  });
}

TEST(Commands, AnswerOneToBreak6DefersTheAnnouncementToTheNextCall) {
  Document doc;
  doc.text("<BH=1>a" + esc(133, 4) + "A").text("y");
  // The two answers of 1 go to the first two breaks, in order. The one to break 6 does not stop
  // the call, since the command's text and the 'a' still follow in it; the call ends after the one
  // to break 1.
  const std::vector<m11test::ReadCall> reads = m11test::readAll(doc, {1, 1});
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].calls, join({kCallStart, {"SignalBreak 6 0 -> 1"}, recognised("<BH=1>"),
                                  emitChars("a"), {"SignalBreak 1 0 -> 1"}}));
  // The postponed announcement comes even before the entries that start a call, so the host learns
  // of the subdocument before it gets more text. The subdocument stays open across the two calls
  // and is closed only at the end, after the 'y' (121).
  EXPECT_EQ(reads[1].calls, join({{"BeginSubdocument 1 3"}, kCallStart,
                                  {"EmitChar 121", kCloseAtEnd, kEndBreak}}));
}

// Six bytes give six plain EmitChar entries, with no break and no BeginSubdocument, although
// <BH=1> would open a subdocument without the set. The two bytes that have no character in the set
// come out as 32.
TEST(Commands, NoCommandWhileACharacterSetIsActive) {
  // The symbol set: '<' 243, 'B' 236, 'H' 126, '=' and '1' have no
  // character, '>' 242.
  EXPECT_EQ(textCalls(esc(133, 64) + "<BH=1>"),
            Calls({"EmitChar 243", "EmitChar 236", "EmitChar 126", "EmitChar 32", "EmitChar 32",
                   "EmitChar 242"}));
}

// The keyword list, in its order.
std::vector<std::string> keywords() {
  // The letter case is data here: requiredLength() reads the required part from it. "Bh" and "BF"
  // both need their two letters, but "Columns" needs only CO, so changing the case of a letter
  // changes what the test demands.
  std::vector<std::string> list = {
      "BB",    "Eb",     "PItch", "CW",   "Columns", "Document", "DAte",     "DR",
      "FIle",  "Font",   "PS",    "GF",   "Bh",      "EH",       "BF",       "EF",
      "LS",    "Orientation",     "Arc",  "BOX",     "BC",       "EC",       "CIRcle",
      "Line",  "Join",   "CI",    "Number", "NS",    "LN",       "LF",       "LM",
      "LR",    "LT",     "OF",    "Page", "XY",      "DP",       "PL",       "PT",
      "So",    "Vt",     "VERtical", "SCale", "TIme", "VR"};
  for (int i = 1; i <= 20; ++i) list.push_back("I" + std::to_string(i));
  for (int i = 1; i <= 20; ++i) list.push_back("N" + std::to_string(i));
  for (int i = 1; i <= 20; ++i) list.push_back("T" + std::to_string(i) + "s");
  return list;
}

// A keyword's upper-cased form and how many of its characters a name must
// spell: up to and including its first lowercase letter, or all of it.
std::string upperCased(const std::string &keyword) {
  std::string out = keyword;
  for (char &c : out) {
    // Only 'a' to 'z' are shifted, by the ASCII distance of 32, so the digits in names such as
    // "T10s" stay as they are and the result is T10S.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}
std::size_t requiredLength(const std::string &keyword) {
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    // The index is turned into a length that includes the lowercase letter: in "PItch" the 't' is
    // at index 2, giving 3, and in "CIRcle" the 'c' at index 3 gives 4.
    if (keyword[i] >= 'a' && keyword[i] <= 'z') return i + 1;
  }
  return keyword.size();
}

// The class of the text of a command with this name: 7 recognised, 1 not,
// 0 when no command stood there at all.
int commandClass(const std::string &name) {
  // The value "x" has no digit, yet BH and BF still open a subdocument with it, so break entries
  // can precede the text. The prefix test skips them, and the first EmitCharClass entry decides.
  // Taking the last character as the class works for one-digit classes only.
  for (const std::string &call : textCalls("<" + name + "=x>")) {
    if (call.rfind("EmitCharClass ", 0) == 0) return call.back() - '0';
  }
  // 0 equals neither 7 nor 1, so a name that was not taken as a command at all fails the
  // expectations below instead of passing as unknown.
  return 0;
}

TEST(Commands, EveryKeywordMatchesFromItsRequiredPartToItsFullLength) {
  const std::vector<std::string> list = keywords();
  // 45 names plus three runs of 20. The check stops the test if an entry is lost from the list,
  // which would otherwise just go untested.
  ASSERT_EQ(list.size(), 105u);
  // Names that fall short of one keyword but are keywords in their own
  // right: I10 to I19 less a character is I1, and so on.
  const std::set<std::string> keywordsThemselves = {"I1", "I2", "N1", "N2"};
  for (const std::string &keyword : list) {
    SCOPED_TRACE(keyword);
    const std::string upper = upperCased(keyword);
    const std::size_t required = requiredLength(keyword);
    const std::string requiredPart = upper.substr(0, required);
    EXPECT_EQ(commandClass(requiredPart), 7) << "the required part";
    EXPECT_EQ(commandClass(upper), 7) << "the full keyword";
    // The filler brings the name to exactly the keyword's full length: "PItch" gives PITZZ. Where
    // the required part is the whole keyword the filler is empty and this repeats the check above.
    EXPECT_EQ(commandClass(requiredPart + std::string(keyword.size() - required, 'Z')), 7)
        << "anything after the required part, up to the full length";
    const std::string shorter = requiredPart.substr(0, required - 1);
    const int shorterClass = keywordsThemselves.count(shorter) ? 7 : 1;
    EXPECT_EQ(commandClass(shorter), shorterClass) << "one character less: " << shorter;
    // A letter is added rather than a digit, because I1 followed by 0 would spell the keyword I10.
    EXPECT_EQ(commandClass(upper + "X"), 1) << "one character more";
    std::string lowered = requiredPart;
    // Adding 32 gives a lowercase letter because each keyword in the list begins with a capital.
    // The rest of the required part is left intact, so the case of that one letter is the only
    // reason for the mismatch.
    lowered[0] = static_cast<char>(lowered[0] + 32);
    EXPECT_EQ(commandClass(lowered), 1) << "its first letter in lowercase";
  }
}

}  // namespace
