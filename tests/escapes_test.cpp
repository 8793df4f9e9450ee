// Escape sequences: attribute bits, character-set selection, follow codes,
// the order in which attributes end, centred lines, kind-3 subdocuments,
// parameter bytes with their space skipping, and literal bytes.
#include <gtest/gtest.h>

#include "decode_helpers.h"

namespace {

using m11doc::bytes;
using m11doc::Document;
using m11doc::esc;
using m11test::Calls;
using m11test::decodedCalls;
using m11test::emitChars;
using m11test::expectBodies;
using m11test::join;
using m11test::kCallStart;
using m11test::kEndBreak;
using m11test::ReadCall;
using m11test::readAll;
using m11test::textCalls;

// An attribute byte is read in two ways. Its bits 1, 2, 8 and 16 are tested singly, so 27 (1 + 2 +
// 8 + 16) reports codes 2, 4, 10 and 11, while a character set needs the whole byte to match: 64
// selects one, 80 does not. Bit 4 says that a follow code comes next, so 21 (16 + 4 + 1) turns on
// 2 and 11 and then takes '#' as that code.
TEST(Escapes, AttributeBitsTurnTheirCodesOnInOrder) {
  // Each body ends with 'a' to show whether a character set was selected.
  expectBodies({
      {bytes({133, 0, 'a'}), emitChars("a"), "attribute byte 0 does nothing"},
      {bytes({133, 1, 'a'}), {"SetAttribute 2 1", "EmitChar 97"}, "bit 1 is code 2"},
      {bytes({133, 2, 'a'}), {"SetAttribute 4 1", "EmitChar 97"}, "bit 2 is code 4"},
      {bytes({133, 8, 'a'}), {"SetAttribute 10 1", "EmitChar 97"}, "bit 8 is code 10"},
      {bytes({133, 16, 'a'}), {"SetAttribute 11 1", "EmitChar 97"}, "bit 16 is code 11"},
      {bytes({133, 11, 'a'}),
       {"SetAttribute 2 1", "SetAttribute 4 1", "SetAttribute 10 1", "EmitChar 97"},
       "several bits go out in the order 1, 2, 8"},
      {bytes({133, 27, 'a'}),
       {"SetAttribute 2 1", "SetAttribute 4 1", "SetAttribute 10 1", "SetAttribute 11 1",
        "EmitChar 97"},
       "all four attribute bits"},
      {bytes({133, 11, 133, 11, 133, 3, 'a'}),
       {"SetAttribute 2 1", "SetAttribute 4 1", "SetAttribute 10 1", "EmitChar 97"},
       "an attribute that is on already is not reported again"},
      {bytes({133, 32, 'a'}), emitChars("a"), "bit 32 alone means nothing"},
      {bytes({133, 96, 'a'}), emitChars("a"), "bits 32 and 64 together select nothing"},
      {bytes({133, 64, 'a'}), emitChars("\xE0"), "exactly 64: the symbol set"},
      {bytes({133, 48, 'a'}), {"SetAttribute 11 1", "EmitChar 205"},
       "exactly 48: attribute 11 and the line-drawing set"},
      {bytes({133, 128, 'a'}), emitChars("\xA0"), "exactly 128: the multinational set"},
      {bytes({133, 80, 'a'}), {"SetAttribute 11 1", "EmitChar 97"},
       "80 (64 + 16): attribute 11 and no set"},
      {bytes({133, 192, 'a'}), emitChars("a"), "192 (128 + 64): nothing"},
      {bytes({133, 68, '#', 'a'}), emitChars("#a"),
       "with a follow code (bit 4) no set is selected, even with bit 64"},
      {bytes({133, 21, '#', 'a'}), {"SetAttribute 2 1", "SetAttribute 11 1", "EmitChar 35",
                                    "EmitChar 97"},
       "attributes go out before the follow code acts"},
  });
}

struct FollowCase {
  // An int keeps codes above 127, such as 133 and 255, positive in the trace message.
  int code;
  Calls expected;  // what the follow code reports, before the 'x' after it
};

// Codes in the table with no action of their own go out through EmitCharClass with class 7. Codes
// 32, 65 and 70 are tested apart because part of their effect comes after the 'x', which the
// table's form, expected calls and then 'x', cannot express.
TEST(Escapes, EveryFollowCodeDoesWhatItStandsFor) {
  const FollowCase cases[] = {
      {3, emitChars("  ")},
      {4, emitChars(" ")},
      {34, {"SetAttribute 5 1"}},
      {35, emitChars("#")},
      {42, {"EmitSpecial 3 1"}},
      {45, {"EmitSpecial 7 1"}},
      {66, {"EmitSpecial 4 1"}},
      {67, {"SetAlignment 3"}},
      {68, {"EmitSpecial 9 1"}},
      {69, {"SignalBreak 7 0 -> 0"}},
      {80, {"EmitSpecial 4 1"}},
      {84, {"EmitSpecial 1 1"}},
      {126, {"EmitSpecial 6 1"}},
      {0, {"EmitCharClass 0 7"}},
      {33, {"EmitCharClass 33 7"}},
      {97, {"EmitCharClass 97 7"}},
      {99, {"EmitCharClass 99 7"}},   // lowercase 'c' is not 'C'
      {112, {"EmitCharClass 112 7"}}, // lowercase 'p' is not 'P'
      {127, {"EmitCharClass 127 7"}},
      {133, {"EmitCharClass 133 7"}}, // a lead byte as a follow code is not acted on
      {255, {"EmitCharClass 255 7"}},
  };
  for (const FollowCase &c : cases) {
    SCOPED_TRACE("follow code " + std::to_string(c.code));
    // The trailing 'x' proves that one byte was taken as the follow code. If 133 were acted on as
    // a lead byte here, it would swallow the 'x' as its attribute byte and EmitChar 120 would be
    // absent.
    EXPECT_EQ(textCalls(bytes({133, 4, c.code, 'x'})), join({c.expected, emitChars("x")}));
  }
  for (int code : {32, 65}) {
    SCOPED_TRACE("follow code " + std::to_string(code) + " asks to stop after the record");
    // The 'x' is reported before break 1, so the stop request is held until the record's text is
    // done instead of cutting it short.
    EXPECT_EQ(textCalls(bytes({133, 4, code, 'x'})),
              Calls({"EmitChar 120", "SignalBreak 1 0 -> 0"}));
  }
  {
    SCOPED_TRACE("follow code 70 opens a subdocument of kind 3, closed at the end");
    // Break 6 is answered 0, so the subdocument is announced at once. Nothing in the text closes
    // it, hence the break 7 after the 'x'.
    EXPECT_EQ(textCalls(bytes({133, 4, 70, 'x'})),
              Calls({"SignalBreak 6 0 -> 0", "BeginSubdocument 3 0", "EmitChar 120",
                     "SignalBreak 7 0 -> 0"}));
  }
}

// The lead bytes differ in what precedes the attribute byte and in whether they clear afterwards.
// The 9 after 137 and 141 is skipped: read as attributes (8 + 1) it would have turned on codes 2
// and 10, and no such call is expected.
TEST(Escapes, FollowCodesAfterOtherLeadBytes) {
  expectBodies({
      {bytes({129, 4, '*', 'x'}), {"EmitSpecial 3 1", "EmitChar 120"},
       "129: the follow code, then nothing to clear"},
      {bytes({129, 5, '*', 'x'}), {"SetAttribute 2 1", "EmitSpecial 3 1", "SetAttribute 2 0",
                                   "EmitChar 120"},
       "129 turns its attribute off after the follow code"},
      {bytes({137, 9, 4, 'T', 'x'}), {"EmitSpecial 1 1", "EmitChar 120"},
       "137: skip byte, attribute byte, follow code"},
      {bytes({141, 9, 21, 'D', 'x'}), {"SetAttribute 2 1", "SetAttribute 11 1",
                                       "EmitSpecial 9 1", "EmitChar 120"},
       "141: attributes stay on"},
  });
}

// Clearing covers codes 2, 4, 10 and 11 only. Attribute 5 is a toggle worked by the double quote:
// with a clear between two quotes the second still reports 5 off. Had the clear ended it, the
// second quote would have reported 5 on again.
TEST(Escapes, ClearingEndsAttributesInCodeOrderButNotAttribute5) {
  expectBodies({
      {bytes({133, 16, 133, 1, 131}),
       {"SetAttribute 11 1", "SetAttribute 2 1", "SetAttribute 2 0", "SetAttribute 11 0"},
       "131 turns off in the order 2, 4, 10, 11, whatever the order they came on"},
      {bytes({133, 27, 139}),
       {"SetAttribute 2 1", "SetAttribute 4 1", "SetAttribute 10 1", "SetAttribute 11 1",
        "SetAttribute 2 0", "SetAttribute 4 0", "SetAttribute 10 0", "SetAttribute 11 0"},
       "139 clears the same way"},
      {bytes({131, 139}), {}, "nothing on: nothing reported"},
      {bytes({133, 1, 131, 133, 1}), {"SetAttribute 2 1", "SetAttribute 2 0", "SetAttribute 2 1"},
       "after a clear the attribute is reported again"},
      {bytes({133, 4, '"', 131, 133, 4, '"'}), {"SetAttribute 5 1", "SetAttribute 5 0"},
       "the double quote switches 5; a clear between does not touch it"},
      {bytes({129, 4, '"', 129, 4, '"'}), {"SetAttribute 5 1", "SetAttribute 5 0"},
       "129's own clear does not end attribute 5 either"},
      {bytes({133, 1, 129, 0}), {"SetAttribute 2 1", "SetAttribute 2 0"},
       "129 clears what an earlier 133 turned on"},
      {bytes({133, 1, 137, 0, 0}), {"SetAttribute 2 1", "SetAttribute 2 0"},
       "137 clears as well"},
      {bytes({133, 1, 141, 0, 0, 133, 0}), {"SetAttribute 2 1"}, "141 and 133 do not clear"},
  });
}

// Attribute state is carried from record to record within one read call, but a new call starts
// with it all off and reports no SetAttribute with 0 for what was on. A host must therefore drop
// its own attributes at each call start.
TEST(Escapes, AttributesLastAcrossRecordsAndEndSilentlyAtTheCallStart) {
  Document doc;
  doc.text(bytes({133, 1, 133, 4, '"'}))
      .text(bytes({133, 1, 133, 4, 'A'}))
      .text(bytes({133, 1, 133, 4, '"'}));
  // The answer 1 goes to break 1, which the 'A' in the second record raises, so the first call
  // ends there and the third record is left for the second call.
  const std::vector<ReadCall> reads = readAll(doc, {1});
  // An assertion that ends the test is needed, because the lines below index both entries.
  ASSERT_EQ(reads.size(), 2u);
  // Code 2 appears once although both records ask for it: the second request finds it on already.
  EXPECT_EQ(reads[0].calls,
            join({kCallStart, {"SetAttribute 2 1", "SetAttribute 5 1", "SignalBreak 1 0 -> 1"}}));
  // The quote reports 5 on, not off, so the toggle has started afresh as well.
  EXPECT_EQ(reads[1].calls,
            join({kCallStart, {"SetAttribute 2 1", "SetAttribute 5 1", kEndBreak}}));
}

// The alignment to return to is the one in force before centring: 1 by default, 4 under a 'J'
// ruler. A repeated centring must not replace it with 3, or the line after would stay centred.
TEST(Escapes, ACentredLineLastsToTheNextTextRecord) {
  const std::string centre = esc(133, 4) + "C";
  const Calls rulerJ = {"SetAlignment 4", "SetMargins 0 10080", "SetLineSpacing 2 240 0 0",
                        "BeginTabList", "EndTabList"};
  // The 'J' follows 4 + 66 = 70 characters, so it stands at column 70 counted from 0. At 144 units
  // a column that gives 70 * 144 = 10080, the right margin in rulerJ.
  const std::string jAt70 = "..10" + std::string(66, '.') + "J";
  struct CentreCase {
    Document doc;
    Calls expected;
    const char *why;
  };
  const CentreCase cases[] = {
      {Document().text(centre + "x").text("y"),
       {"SetAlignment 3", "EmitChar 120", "SetAlignment 1", "EmitChar 121"},
       "the next text record returns to the alignment before"},
      {Document().text(centre + centre + "x").text("y"),
       {"SetAlignment 3", "EmitChar 120", "SetAlignment 1", "EmitChar 121"},
       "a second centring in the same record is not reported"},
      {Document().text(centre).text(centre).text("y"),
       {"SetAlignment 3", "SetAlignment 1", "SetAlignment 3", "SetAlignment 1", "EmitChar 121"},
       "each record's centring is undone at the next"},
      {Document().ruler(jAt70).text(centre).text("y"),
       join({rulerJ, {"SetAlignment 3", "SetAlignment 4", "EmitChar 121"}}),
       "justified text returns to justified"},
      {Document().text(centre).ruler(jAt70).text("y"),
       join({{"SetAlignment 3"}, rulerJ, {"EmitChar 121"}}),
       "a 'J' ruler in between ends the centring itself; the text record adds nothing"},
      {Document().text(centre).ruler("..10" + std::string(71, '.') + "R").text("y"),
       {"SetAlignment 3", "SetLineSpacing 2 240 0 0", "BeginTabList", "EndTabList",
        "SetAlignment 1", "EmitChar 121"},
       "an 'R' ruler in between leaves the centring to the text record"},
  };
  for (const CentreCase &c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(decodedCalls(c.doc), c.expected);
  }
}

// The answer to break 6 decides when a subdocument is announced: 0 brings BeginSubdocument at
// once, 1 puts it off to the start of the next read call, ahead of that call's usual opening
// calls.
TEST(Escapes, Kind3SubdocumentsOpenAndClose) {
  const std::string open = esc(133, 4) + "F";
  const std::string close = esc(133, 4) + "E";
  const std::string stop = esc(133, 4) + "A";
  struct SubdocCase {
    Document doc;
    // Answers are used up in the order the breaks are raised, whatever their code. In the row with
    // {1, 1} the first goes to break 6 and the second to break 1; the breaks after them get 0.
    std::vector<int32_t> answers;
    // One list for each read call, so its length is also the number of calls expected.
    std::vector<Calls> perCall;
    const char *why;
  };
  const SubdocCase cases[] = {
      {Document().text(open + "x" + close + "y"), {},
       {join({kCallStart, {"SignalBreak 6 0 -> 0", "BeginSubdocument 3 0", "EmitChar 120",
                           "SignalBreak 7 0 -> 0", "EmitChar 121", kEndBreak}})},
       "open and close; nothing open at the end"},
      {Document().text(open + "x" + stop).text("y"), {1, 1},
       {join({kCallStart, {"SignalBreak 6 0 -> 1", "EmitChar 120", "SignalBreak 1 0 -> 1"}}),
        join({{"BeginSubdocument 3 0"}, kCallStart,
              {"EmitChar 121", "SignalBreak 7 0 -> 0", kEndBreak}})},
       "answer 1 to break 6: announced at the next call start instead"},
      {Document().text(close + "x"), {1},
       {join({kCallStart, {"SignalBreak 7 0 -> 1", "EmitChar 120", kEndBreak}})},
       "closing with nothing open still reports break 7; its answer changes nothing"},
      {Document().text("<BH=1>" + open + "x"), {},
       {join({kCallStart, {"SignalBreak 6 0 -> 0", "BeginSubdocument 1 3"},
              m11test::classChars("<BH=1>", 7),
              {"SignalBreak 6 0 -> 0", "BeginSubdocument 3 0", "EmitChar 120",
               "SignalBreak 7 0 -> 0", kEndBreak}})},
       "opening replaces a command's subdocument, variant 0, without break 7"},
      {Document().text("<BH=1>" + close + "x"), {},
       {join({kCallStart, {"SignalBreak 6 0 -> 0", "BeginSubdocument 1 3"},
              m11test::classChars("<BH=1>", 7),
              {"SignalBreak 7 0 -> 0", "EmitChar 120", kEndBreak}})},
       "closing ends a command's subdocument as well"},
  };
  for (const SubdocCase &c : cases) {
    SCOPED_TRACE(c.why);
    m11test::HostStream stream(c.doc);
    // The answers must be in place before reading starts, since the breaks draw on them as they
    // are raised.
    stream.host.answers.assign(c.answers.begin(), c.answers.end());
    ASSERT_EQ(stream.open(), 0);
    const std::vector<ReadCall> got = m11test::readToEnd(stream);
    // A wrong number of calls ends the test here, before the loop could index past the end of
    // perCall.
    ASSERT_EQ(got.size(), c.perCall.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].calls, c.perCall[i]);
  }
}

// The values 254 and 255 are matched whole before their bits are looked at: 255 contains all four
// attribute bits, yet no SetAttribute is expected. In the first row the first space is the
// parameter, the second is skipped, 'x' is taken as the first byte that is not a space, and 'y' is
// left as text.
TEST(Escapes, ParameterBytesAndTheirSpaceSkipping) {
  // The last row writes "\xE1" "c" as two literals because 'c' is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  expectBodies({
      {bytes({133, 255, ' ', ' ', 'x', 'y'}), emitChars("y"),
       "a space parameter takes the spaces after it and the first byte that is not one"},
      {bytes({129, 255, ' ', ' ', 'x', 'y'}), emitChars(" xy"),
       "after 129 only the parameter byte is consumed"},
      {bytes({133, 254, 'x', 'y'}), emitChars("y"), "254 the same; a non-space is taken alone"},
      {bytes({133, 255, 'x', ' ', 'y'}), emitChars(" y"),
       "the spaces after a non-space parameter are text"},
      {bytes({141, 0, 255, ' ', 'x', 'y'}), emitChars("y"), "141 skips like 133"},
      {bytes({137, 0, 254, 'x', 'y'}), emitChars("y"),
       "137 skips like 133, and with no set active takes no set character"},
      {bytes({133, 255, 4, 'x'}), emitChars("x"),
       "the parameter byte is never acted on, even when it looks like a control byte"},
      {bytes({133, 64, 129, 255, 'a', 'b', 'c'}), emitChars("\xE1" "c"),
       "129 with a set active: the parameter, then a set character"},
  });
}

// The value 52 is 32 + 16 + 4, but it is matched whole, so attribute 11 is not turned on and the
// next byte is not a follow code: the 'A' after 129 goes out as 65 instead of asking to stop.
// Class 2 sets these bytes apart from the class 7 of follow codes without an action.
TEST(Escapes, ALiteralByteGoesOutWithClass2) {
  expectBodies({
      {bytes({133, 52, 200, 'x'}), {"EmitCharClass 200 2", "EmitChar 120"},
       "52 takes the next byte as it is, although it carries the bits 4 and 16"},
      {bytes({129, 52, 'A', 'x'}), {"EmitCharClass 65 2", "EmitChar 120"},
       "after 129 as well, with nothing to clear"},
      {bytes({133, 52, 133, 1}), {"EmitCharClass 133 2"},
       "a literal lead byte is not the start of a sequence"},
      {bytes({133, 52, 0}), {"EmitCharClass 0 2"}, "a literal NUL"},
  });
}

}  // namespace
