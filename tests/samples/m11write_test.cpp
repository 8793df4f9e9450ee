// The writer's source format, checked by reading what it writes through the
// filter, as a viewer would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m11_charsets.h"
#include "m11_document.h"
#include "m11_source.h"
#include "memory_block_file.h"
#include "recording_host.h"

namespace {

using m11test::MemoryBlockFile;
using m11test::RecordingHost;

std::string written(const std::string &source) {
  const m11doc::SourceResult result = m11doc::writeDocument(source);
  EXPECT_EQ(result.error, "") << source;
  return result.document;
}

std::vector<std::string> decode(const std::string &document) {
  MemoryBlockFile file(std::vector<uint8_t>(document.begin(), document.end()));
  FilterProc *p = VwAllocProc();
  CharFile *cf = nullptr;
  VwLocalUp(file.bf(), &cf, p);
  RecordingHost host;
  host.attach(p);
  StreamFileInfo info{};
  VwStreamOpen(cf, 0, nullptr, &info, p);
  while (VwStreamRead(cf, p) != -1) {
  }
  BlockFile *back = nullptr;
  VwLocalDown(cf, &back, nullptr);
  VwFreeProc(p);
  return host.calls;
}

// The calls after the call start of a document without rulers, printable
// characters as themselves and every other call in brackets.
std::string readBack(const std::string &source) {
  const std::vector<std::string> calls = decode(written(source));
  const std::vector<std::string> start = {"SetAlignment 1", "SetMargins 0 10800", "SetIndents 0 0 0"};
  EXPECT_GE(calls.size(), start.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3), start);
  std::string out;
  for (std::size_t i = 3; i < calls.size(); ++i) {
    const std::string &call = calls[i];
    // The blank after "EmitChar" keeps EmitCharClass out, and substr(9) then starts at the number.
    // Codes outside 32 to 126 fall through to the bracketed form, so é shows as [EmitChar 130] and
    // not as a raw byte.
    if (call.rfind("EmitChar ", 0) == 0) {
      const int ch = std::stoi(call.substr(9));
      if (ch >= 32 && ch < 127) {
        out.push_back(static_cast<char>(ch));
        continue;
      }
    }
    out += "[" + call + "]";
  }
  return out;
}

const std::string kEnd = "[SignalBreak 2 0 -> 0]";
const std::string kPara = "[SignalBreak 1 0 -> 0]";

// An empty line is a paragraph without text, hence two breaks after Hello, while the comment line
// gives none. A backslash at the line's end joins the next line and drops its leading blanks,
// leaving only the blank before the backslash.
TEST(WriterSource, LinesBecomeParagraphs) {
  EXPECT_EQ(readBack("Hello\n\n# a comment\nWorld  two\n"), "Hello" + kPara + kPara + "World  two" + kPara + kEnd);
  EXPECT_EQ(readBack("one \\\n   line\n"), "one line" + kPara + kEnd);
  EXPECT_EQ(readBack("\\# \\. \\{\\} \\\\\n"), "# . {} \\" + kPara + kEnd);
}

// Ending {b} while {u} is on switches both off and then {u} on again, so 2 0, 4 0 and 4 1 stand
// between the b and the c.
TEST(WriterSource, AttributesStayOnWhenAnotherEnds) {
  EXPECT_EQ(readBack("{b}a{u}b{/b}c{/u}d\n"),
            "[SetAttribute 2 1]a[SetAttribute 4 1]b[SetAttribute 2 0][SetAttribute 4 0]"
            "[SetAttribute 4 1]c[SetAttribute 4 0]d" + kPara + kEnd);
  // Attributes and italic end with their paragraph.
  EXPECT_EQ(readBack("{s}{i}x\ny\n"),
            "[SetAttribute 10 1][SetAttribute 5 1]x[SetAttribute 10 0][SetAttribute 5 0]" + kPara + "y" + kPara +
                kEnd);
}

// {g} starts and ends in the middle of bold text. Each time attribute 2 is switched off and on
// again, while 11 is on only for the two characters of code 196; é needs no such switch and goes
// out as 130 under the bold already set.
TEST(WriterSource, SetCharactersKeepTheAttributesAround) {
  EXPECT_EQ(readBack("{b}é{g}──{/g}a\n"),
            "[SetAttribute 2 1][EmitChar 130][SetAttribute 2 0][SetAttribute 2 1][SetAttribute 11 1]"
            "[EmitChar 196][EmitChar 196][SetAttribute 2 0][SetAttribute 11 0][SetAttribute 2 1]a"
            "[SetAttribute 2 0]" + kPara + kEnd);
}

TEST(WriterSource, FollowCodesAndSubdocuments) {
  EXPECT_EQ(readBack("{center}a{tab}b{page}{pagenum}{date}{nbsp}{shy}{f:x}\n"),
            "[SetAlignment 3]a[EmitSpecial 1 1]b[EmitSpecial 4 1][EmitSpecial 3 1][EmitSpecial 9 1]"
            "[EmitSpecial 6 1][EmitSpecial 7 1][EmitCharClass 120 7]" + kPara + kEnd);
  EXPECT_EQ(readBack("a{footnote}n\nm{/footnote}b\n"),
            "a[SignalBreak 6 0 -> 0][BeginSubdocument 3 0]n" + kPara + "m[SignalBreak 7 0 -> 0]b" + kPara + kEnd);
}

// A line of commands that end a subdocument joins the paragraph before it,
// so the subdocument ends before that paragraph does; other command lines
// go with the paragraph after them.
TEST(WriterSource, CommandLinesJoinTheirParagraph) {
  const std::string cmd = "[EmitCharClass 60 7][EmitCharClass 69 7][EmitCharClass 72 7][EmitCharClass 61 7]"
                          "[EmitCharClass 49 7][EmitCharClass 62 7]";
  const std::string got = readBack("<BH=1>\nHead\n<EH=1>\nBody\n");
  EXPECT_EQ(got.rfind("[SignalBreak 6 0 -> 0][BeginSubdocument 1 3]", 0), 0u) << got;
  // What counts here is the order: break 7 comes directly after Head, then the characters of the
  // closing command, and the paragraph's own break last.
  EXPECT_NE(got.find("Head[SignalBreak 7 0 -> 0]" + cmd + kPara + "Body" + kPara + kEnd), std::string::npos) << got;
}

// Class 2 marks a '<' that is plain text, as before a small letter or after a backslash; the
// characters of the Note command go out as class 1.
TEST(WriterSource, LessThanIsTextUnlessItOpensACommand) {
  EXPECT_EQ(readBack("a<b <c=1 \\<C=1>\n"),
            "a[EmitCharClass 60 2]b [EmitCharClass 60 2]c=1 [EmitCharClass 60 2]C=1>" + kPara + kEnd);
  EXPECT_EQ(readBack("<Note=1>x\n"),
            "[EmitCharClass 60 1][EmitCharClass 78 1][EmitCharClass 111 1][EmitCharClass 116 1]"
            "[EmitCharClass 101 1][EmitCharClass 61 1][EmitCharClass 49 1][EmitCharClass 62 1]x" + kPara + kEnd);
}

// Every character that the writer takes from a set reads back as itself.
TEST(WriterSource, EverySetCharacterReadsBackAsItself) {
  int found = 0;
  for (int code = 1; code < 256; ++code) {
    const char32_t ch = m11doc::cp437ToUnicode(static_cast<uint8_t>(code));
    // The limit is 126 and not 127, so '~' stays in the test along with the characters beyond
    // ASCII; codes that no set holds are passed over.
    if ((ch >= 32 && ch < 126) || !m11doc::findSetCharacter(ch)) continue;
    ++found;
    std::string utf8;
    // Two UTF-8 bytes reach up to U+07FF and three up to U+FFFF, which covers code page 437: é,
    // U+00E9, becomes C3 A9. '~' needs a single byte, so the two-byte form made for it here is
    // replaced below.
    if (ch < 0x800) {
      utf8 = {static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F))};
    } else {
      utf8 = {static_cast<char>(0xE0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
              static_cast<char>(0x80 | (ch & 0x3F))};
    }
    if (ch == U'~') utf8 = "~";
    std::vector<std::string> emitted;
    for (const std::string &call : decode(written(utf8 + "\n"))) {
      if (call.rfind("EmitChar ", 0) == 0) emitted.push_back(call);
    }
    EXPECT_EQ(emitted, std::vector<std::string>{"EmitChar " + std::to_string(code)}) << "code " << code;
  }
  // Without this count the test would pass even if the condition above skipped every code.
  EXPECT_GT(found, 100);
}

// The margin is held at offset 115 in two characters, a single digit followed by a blank. Margin
// 10 moves both margins by 1440; 'R' at column 8 then gives 1440 + 1152 = 2592.
TEST(WriterSource, HeaderCarriesTheMargin) {
  EXPECT_EQ(written(".margin 7\nx\n").substr(115, 2), "7 ");
  EXPECT_EQ(written(".margin 12\n").substr(115, 2), "12");
  const std::vector<std::string> calls = decode(written(".margin 10\n.ruler ..15L...R\nx\n"));
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[1], "SetMargins 1440 12240");
  EXPECT_EQ(calls[3], "SetMargins 1440 2592");
}

// Record bodies of a text, each one as the file holds it.
std::vector<std::string> textBodies(const std::string &document) {
  // The type byte is stepped over unread, so this fits documents without ruler records, and each
  // length must be at least 1. Records start at even offsets, so an odd one means a pad byte.
  std::vector<std::string> bodies;
  std::size_t at = m11doc::kHeaderSize;
  while (at + 3 <= document.size()) {
    if (at % 2 != 0) ++at;
    const std::size_t length =
        static_cast<uint8_t>(document[at]) + 256u * static_cast<uint8_t>(document[at + 1]);
    bodies.push_back(document.substr(at + 3, length - 1));
    at += 2 + length;
  }
  return bodies;
}

// The 400 words and the end come to 3093 characters, more than three bodies of 1023 bytes can
// hold, so there are several cuts to check.
TEST(WriterSource, LongParagraphsAreCutBetweenWordsAndEndOnce) {
  std::string words;
  for (int i = 0; i < 400; ++i) words += "word" + std::to_string(i) + " ";
  words += "end";
  const std::vector<std::string> bodies = textBodies(written(words + "\n"));
  ASSERT_GE(bodies.size(), 3u);
  std::string joined;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_LE(bodies[i].size(), m11doc::kMaxBodySize);
    if (i + 1 < bodies.size()) {
      EXPECT_EQ(bodies[i].back(), ' ');
    }
    joined += bodies[i];
  }
  // Nothing may be added or lost at a cut, and the stop code 133 4 'A' comes once, at the very
  // end. The literal is split because the 'A' would otherwise be read as a further digit of the
  // hexadecimal escape.
  EXPECT_EQ(joined, words + "\x85\x04" "A");
  const std::string got = readBack(words + "\n");
  EXPECT_EQ(got, words + kPara + kEnd);
}

struct BadSource {
  const char *source;
  const char *error;
};

TEST(WriterSource, MistakesAreReportedWithTheirLine) {
  const BadSource cases[] = {
      {"ok\n{x}\n", "line 2: unknown markup {x}"},
      {"{/b}\n", "line 1: {/b} without {b}"},
      {"{i}{i}\n", "line 1: {i} inside {i}"},
      {"a\\q\n", "line 1: unknown escape \\q"},
      {"a\\x4\n", "line 1: \\x needs two hexadecimal digits"},
      {"{b\n", "line 1: \"{\" without \"}\""},
      {"\xC3\x98resund\n", "line 1: no character set holds U+00D8"},
      {"\xC3(\n", "line 1: the line is not valid UTF-8"},
      {".margin 100\n", "line 1: .margin needs a number from 0 to 99"},
      {".margin 1\n.margin 2\n", "line 2: .margin given twice"},
      {".ruler ..1xL\n", "line 1: .ruler needs two characters"},
      {".rule ..10\n", "line 1: unknown directive .rule"},
      {"a\n{footnote}b\n\nc\n", "line 2: {footnote} is never closed"},
      {"{footnote}{footnote}\n", "line 1: {footnote} inside the footnote opened on line 1"},
      {"{/footnote}\n", "line 1: {/footnote} without {footnote}"},
  };
  // rfind at position 0 compares only the start, so a message may go on after the part listed.
  for (const BadSource &c : cases) {
    const m11doc::SourceResult result = m11doc::writeDocument(c.source);
    EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.source << " gave: " << result.error;
    EXPECT_TRUE(result.document.empty()) << c.source;
  }
  const std::string longCentre = "{center}" + std::string(1100, 'x') + "\n";
  EXPECT_EQ(m11doc::writeDocument("a\n" + longCentre).error,
            "line 2: a centred paragraph must fit in one record of 1023 bytes");
  EXPECT_EQ(m11doc::writeDocument(".ruler " + std::string(252, '1') + "\n").error,
            "line 1: .ruler text is longer than 251 characters");
}

}  // namespace
