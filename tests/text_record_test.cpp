// Text records: what each byte of a body stands for, the three character
// sets with every entry of their tables, the four kinds of escape sequence
// and their set characters, and escape sequences cut off by the body's end.
#include <gtest/gtest.h>

#include "decode_helpers.h"

namespace {

using m11doc::bytes;
using m11doc::Document;
using m11doc::esc;
using m11test::BodyCase;
using m11test::Calls;
using m11test::decodedCalls;
using m11test::emitChars;
using m11test::expectBodies;
using m11test::join;
using m11test::textCalls;

TEST(TextRecord, EachByteClassStandsForWhatItShould) {
  expectBodies({
      {"", {}, "an empty body reports nothing"},
      {"AB~", emitChars("AB"), "'~' (126) is a control byte without a set"},
      {bytes({' ', '}', 127}), emitChars(" }"), "32 and 125 are printable, 127 is not"},
      {bytes({3}), emitChars("  "), "3 is two spaces"},
      {bytes({4}), emitChars(" "), "4 is one space"},
      {bytes({0, 1, 2, 5, 31, 128, 130, 132, 134, 136, 138, 140, 142, 200, 255}), {},
       "control bytes without a meaning are dropped"},
      {bytes({'a', 0, 'b'}), emitChars("ab"), "a NUL in the body is a control byte"},
      {"<x", emitChars("<x"), "a '<' that starts no command is a character"},
  });
}

// The character tables as they are printed for the format: row = tens of
// the input code, column = units; -1 marks the cells past 127.
using Grid = int[10][10];

const Grid kSymbolSet = {
    {0, 0, 0, 251, 169, 196, 244, 245, 179, 218},      // 30
    {192, 191, 217, 0, 0, 0, 0, 0, 0, 0},              // 40
    {0, 92, 47, 0, 0, 62, 91, 249, 93, 241},           // 50
    {243, 0, 242, 0, 0, 0, 236, 246, 0, 0},            // 60
    {232, 226, 126, 0, 233, 0, 0, 0, 0, 240},          // 70
    {0, 0, 248, 228, 0, 20, 251, 234, 0, 0},           // 80
    {0, 0, 239, 0, 0, 0, 170, 224, 225, 0},            // 90
    {235, 238, 237, 0, 0, 0, 0, 0, 0, 230},            // 100
    {0, 0, 227, 0, 0, 229, 231, 247, 159, 0},          // 110
    {0, 0, 0, 27, 24, 26, 25, 0, -1, -1},              // 120
};

const Grid kLineDrawingSet = {
    {0, 0, 0, 0, 0, 47, 186, 250, 196, 0},             // 30
    {92, 0, 205, 0, 0, 199, 0, 0, 181, 213},           // 40
    {184, 212, 190, 214, 183, 211, 189, 198, 0, 207},  // 50
    {0, 182, 0, 0, 0, 0, 0, 0, 0, 0},                  // 60
    {47, 0, 0, 0, 92, 0, 0, 0, 0, 0},                  // 70
    {0, 0, 0, 0, 47, 0, 0, 0, 0, 92},                  // 80
    {240, 209, 0, 210, 179, 0, 219, 205, 206, 202},    // 90
    {201, 203, 187, 200, 188, 0, 217, 191, 218, 192},  // 100
    {197, 216, 215, 196, 204, 0, 195, 180, 193, 194},  // 110
    {179, 185, 186, 0, 0, 249, 219, 0, -1, -1},        // 120
};

const Grid kMultinationalSet = {
    {158, 159, 219, 173, 155, 156, 0, 157, 0, 0},      // 30
    {0, 169, 166, 174, 0, 0, 0, 0, 248, 241},          // 40
    {253, 0, 0, 230, 20, 217, 0, 0, 167, 175},         // 50
    {172, 171, 0, 168, 145, 0, 143, 142, 142, 143},    // 60
    {146, 128, 0, 144, 0, 0, 0, 0, 0, 0},              // 70
    {0, 165, 0, 0, 0, 0, 153, 0, 0, 0},                // 80
    {0, 0, 154, 0, 0, 225, 133, 160, 131, 132},        // 90
    {132, 134, 145, 135, 138, 130, 136, 137, 141, 161},  // 100
    {140, 139, 240, 164, 165, 162, 147, 148, 148, 0},  // 110
    {141, 151, 163, 150, 129, 152, 0, 0, -1, -1},      // 120
};

struct CharacterSet {
  const char *name;
  uint8_t selector;  // the attribute byte that selects it
  const Grid *grid;
  Calls attributeOn, attributeOff;  // what the selector turns on besides the set
};

const CharacterSet kSets[] = {
    {"symbol", 64, &kSymbolSet, {}, {}},
    {"line-drawing", 48, &kLineDrawingSet, {"SetAttribute 11 1"}, {"SetAttribute 11 0"}},
    {"multinational", 128, &kMultinationalSet, {}, {}},
};

// What the set reports for input code `code` (30 to 127): the table entry,
// or a space where the set has no character.
Calls translated(const CharacterSet &set, int code) {
  const int entry = (*set.grid)[code / 10 - 3][code % 10];
  return {"EmitChar " + std::to_string(entry == 0 ? 32 : entry)};
}

TEST(TextRecord, PrintableBytesGoThroughTheActiveSetsTable) {
  for (const CharacterSet &set : kSets) {
    for (int code = 32; code <= 125; ++code) {
      SCOPED_TRACE(std::string(set.name) + " set, printable byte " + std::to_string(code));
      const Calls expected = join({set.attributeOn, translated(set, code)});
      EXPECT_EQ(textCalls(esc(133, set.selector) + bytes({code})), expected);
    }
  }
}

TEST(TextRecord, SetCharactersFrom30To127GoThroughTheTable) {
  for (const CharacterSet &set : kSets) {
    for (int code = 30; code <= 127; ++code) {
      SCOPED_TRACE(std::string(set.name) + " set, set character " + std::to_string(code));
      const Calls expected = join({set.attributeOn, translated(set, code), set.attributeOff});
      EXPECT_EQ(textCalls(esc(129, set.selector) + bytes({code})), expected);
    }
  }
}

TEST(TextRecord, SetCharactersAfterLeadByte137UseTheMultinationalTable) {
  const CharacterSet &multinational = kSets[2];
  for (int code = 30; code <= 127; ++code) {
    SCOPED_TRACE("set character " + std::to_string(code));
    EXPECT_EQ(textCalls(bytes({137, 0, 128, code})), translated(multinational, code));
  }
  // The multinational table is used whichever set is active: with the
  // symbol set on, 'D' still gives the multinational 142.
  EXPECT_EQ(textCalls(esc(133, 64) + bytes({137, 0, 129, 'D', 'D'})),
            Calls({"SetAttribute 2 1", "EmitChar 142", "SetAttribute 2 0", "EmitChar 68"}));
}

TEST(TextRecord, SetCharactersOutsideTheTablesAreDropped) {
  for (int code : {0, 29, 128, 200, 255}) {
    SCOPED_TRACE("set character " + std::to_string(code));
    EXPECT_EQ(textCalls(bytes({129, 64, code, 'x'})), emitChars("x"));
    EXPECT_EQ(textCalls(bytes({137, 0, 128, code, 'x'})), emitChars("x"));
  }
}

TEST(TextRecord, EscapeSequencesConsumeTheirBytesAndEndAsTheyShould) {
  expectBodies({
      {bytes({129, 64, 'a', 'a'}), emitChars("\xE0" "a"),
       "129: a set character, then the set ends"},
      {bytes({129, 0, 'a'}), emitChars("a"), "129 without a set has no set character"},
      {bytes({129, 1, 'a'}), {"SetAttribute 2 1", "SetAttribute 2 0", "EmitChar 97"},
       "129 ends its own attributes"},
      {bytes({133, 1, 'a'}), {"SetAttribute 2 1", "EmitChar 97"},
       "133 leaves its attributes on"},
      {bytes({133, 64, 'a', 'a'}), emitChars("\xE0\xE0"), "133 leaves its set on"},
      {bytes({137, 0, 128, 'i'}), emitChars("\x82"), "137: skip byte, attribute, set character"},
      {bytes({137, 'i', 128, 'i'}), emitChars("\x82"), "the skip byte is never looked at"},
      {bytes({137, 0, 129, 'D'}), {"SetAttribute 2 1", "SetAttribute 2 0", "EmitChar 68"},
       "137 without a set takes no set character"},
      {bytes({137, 0, 64, 'a'}), emitChars("a"),
       "137 with an attribute byte below 128 takes no set character, and the set ends"},
      {bytes({141, 0, 64, 'a'}), emitChars("\xE0"), "141 leaves its set on"},
      {bytes({141, 'x', 1, 'a'}), {"SetAttribute 2 1", "EmitChar 97"},
       "141: skip byte and attribute byte, attributes stay on"},
      {bytes({133, 48, 'q', 'A'}), {"SetAttribute 11 1", "EmitChar 196", "EmitChar 32"},
       "48 turns attribute 11 on with the line-drawing set; 'A' has no character there"},
      {bytes({133, 128, ' ', '<'}), emitChars("\xDB\xAC"),
       "the multinational space is a full block; '<' is translated, not a command"},
      {bytes({133, 48, '<', 'B', 'H', '=', '1', '>'}),
       {"SetAttribute 11 1", "EmitChar 32", "EmitChar 32", "EmitChar 32", "EmitChar 182",
        "EmitChar 213", "EmitChar 32"},
       "with the line-drawing set on a would-be command is translated byte by byte"},
      {bytes({133, 64, 'a', 131, 'a'}), emitChars("\xE0" "a"), "131 ends the set"},
      {bytes({133, 64, 'a', 139, 'a'}), emitChars("\xE0" "a"), "139 ends the set"},
      {bytes({133, 64, 133, 48, 'q'}), {"SetAttribute 11 1", "EmitChar 196"},
       "a later selection replaces the set"},
  });
}

TEST(TextRecord, ASetLastsAcrossRecordsUntilTheCallEnds) {
  Document doc;
  doc.text(esc(133, 64) + "a").text("a" + esc(133, 4) + "A").text("a");
  const std::vector<m11test::ReadCall> reads = m11test::readAll(doc, {1});
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].calls, join({m11test::kCallStart,
                                  {"EmitChar 224", "EmitChar 224", "SignalBreak 1 0 -> 1"}}));
  EXPECT_EQ(reads[1].calls, join({m11test::kCallStart, {"EmitChar 97", m11test::kEndBreak}}));
}

TEST(TextRecord, SequencesCutOffByTheBodysEndReadNothingOfEarlierRecords) {
  // The first record leaves bytes in the record buffer that would turn
  // attributes on (122 carries the bits 2, 8 and 16) or give characters if
  // a short second record read past its own end.
  const std::string leftovers = bytes({'q', 'q', 122, 122, 122, 122});
  const Calls leftoverCalls = emitChars("qqzzzz");
  const BodyCase cases[] = {
      {bytes({133}), {}, "the attribute byte is the NUL after the body"},
      {bytes({129}), {}, "the same for 129"},
      {bytes({129, 64}), {}, "the set character is the NUL after the body"},
      {bytes({137}), {}, "skip byte at the NUL, attribute byte past it reads 0"},
      {bytes({141}), {}, "the same for 141, whose attributes would stay on"},
      {bytes({137, 0}), {}, "the attribute byte is the NUL"},
      {bytes({141, 0, 4}), {"EmitCharClass 0 7"}, "a follow code at the NUL"},
      {bytes({133, 52}), {"EmitCharClass 0 2"}, "a literal byte at the NUL"},
      {bytes({133, 255, ' '}), {}, "space skipping stops at the NUL"},
  };
  for (const BodyCase &c : cases) {
    SCOPED_TRACE(c.why);
    Document doc;
    doc.text(leftovers).text(c.body).text("A");
    EXPECT_EQ(decodedCalls(doc), join({leftoverCalls, c.expected, emitChars("A")}));
  }
}

TEST(TextRecord, SequencesCutOffWhereTheBufferEndsReadNothingPastIt) {
  // A body of the most the buffer keeps (1023 bytes) whose last bytes start
  // a sequence. The declared body goes on with bytes that would turn
  // attributes on if the sequence read them; they are consumed, never
  // decoded. An embedded command in the record before leaves "XQ=7" in the
  // decoder's command buffer, whose 'X' (88) would turn attributes on too.
  Document command;
  command.text("<XQ=7>");
  const Calls commandCalls = decodedCalls(command);
  const std::string text(1020, 'a');
  const Calls textCalls = Calls(1020, "EmitChar 97");
  const std::string cut = bytes({27, 27, 'x', 'y'});  // 27: bold, underline, strike, graphics
  const BodyCase cases[] = {
      {bytes({'b', 'c', 133}), emitChars("bc"), "the attribute byte is the NUL after the body"},
      {bytes({'b', 'c', 141}), emitChars("bc"), "the skip byte is the NUL, the attribute byte 0"},
      {bytes({'b', 133, 1}), {"EmitChar 98", "SetAttribute 2 1"}, "the sequence ends in the body"},
      {bytes({'b', 133, 4}), {"EmitChar 98", "EmitCharClass 0 7"},
       "the follow code is the NUL after the body"},
      {bytes({'b', 129, 64}), emitChars("b"), "the set character is the NUL after the body"},
      {bytes({137, 0, 128}), {}, "the multinational character is the NUL after the body"},
      {bytes({'b', 133, 255}), emitChars("b"), "the parameter is the NUL after the body"},
  };
  for (const BodyCase &c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_EQ(text.size() + c.body.size(), 1023u);
    Document doc;
    doc.text("<XQ=7>").text(text + c.body + cut).text("A");
    EXPECT_EQ(decodedCalls(doc), join({commandCalls, textCalls, c.expected, emitChars("A")}));
  }
}

}  // namespace
