// The characters of laid-out lines as the text and HTML writers write them,
// checked against a writer that takes one cell at a time: lines of every
// length around the blocks that the writers work in, each kind of
// character (ASCII, the ones HTML escapes and their neighbours, two- and
// three-byte UTF-8) at the first, a middle and the last cell, and runs of
// every look. Then the other steps done a block of cells at a time: the
// breaking spaces found as bits, and ASCII bytes made into cells.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cell_text.h"
#include "codes.h"
#include "html_writer.h"

namespace m11view {
namespace {

// ---- One cell at a time -------------------------------------------------

std::string utf8Each(const std::vector<Cell> &line) {
  std::string text;
  for (const Cell &cell : line) appendUtf8(text, cell.ch);
  return text;
}

std::string classesEach(const Cell &cell) {
  std::string classes;
  const auto add = [&](std::string_view name) {
    if (!classes.empty()) classes += ' ';
    classes += name;
  };
  for (const auto &a : kAttributes) {
    if ((cell.attributes & a.bit) != 0) add(a.cssClass);
  }
  switch (cell.kind) {
    case CellKind::Leader: add("leader"); break;
    case CellKind::Code: add("code"); break;
    case CellKind::Field:
    case CellKind::PageNumber: add("field"); break;
    case CellKind::NoteMark: add("ref"); break;
    case CellKind::Text: break;
  }
  return classes;
}

std::string escapedEach(char32_t ch) {
  switch (ch) {
    case U'&': return "&amp;";
    case U'<': return "&lt;";
    case U'>': return "&gt;";
    case U'"': return "&quot;";
    case U'\'': return "&#39;";
    default: {
      std::string text;
      appendUtf8(text, ch);
      return text;
    }
  }
}

std::string htmlEach(const std::vector<Cell> &line, std::string_view role) {
  std::string html = "<div class=\"l";
  if (!role.empty()) html += " " + std::string(role);
  html += "\">";
  for (size_t i = 0; i < line.size();) {
    const std::string classes = classesEach(line[i]);
    if (!classes.empty()) html += "<span class=\"" + classes + "\">";
    const Cell &first = line[i];
    for (; i < line.size() && line[i].attributes == first.attributes && line[i].kind == first.kind;
         ++i) {
      html += escapedEach(line[i].ch);
    }
    if (!classes.empty()) html += "</span>";
  }
  return html + "</div>\n";
}

// ---- The writers under test ---------------------------------------------

// The writers append to what a string holds: what was there must stay.
constexpr std::string_view kBefore = "before";

std::string afterBefore(const std::string &written) {
  EXPECT_EQ(written.substr(0, kBefore.size()), kBefore) << "a writer wrote before its start";
  return written.substr(kBefore.size());
}

std::string utf8Written(const std::vector<Cell> &line) {
  std::string text(kBefore);
  appendWritten(text, line.size() * kMaxUtf8Bytes + kCellsAtATime, [&line](char *out) {
    return writeUtf8(line.data(), line.data() + line.size(), out);
  });
  return afterBefore(text);
}

std::string htmlWritten(const std::vector<Cell> &line, std::string_view role) {
  std::string html(kBefore);
  appendHtmlLine(html, line, role);
  return afterBefore(html);
}

void expectBothAgree(const std::vector<Cell> &line, const std::string &why) {
  EXPECT_EQ(utf8Written(line), utf8Each(line)) << why;
  EXPECT_EQ(htmlWritten(line, {}), htmlEach(line, {})) << why;
  EXPECT_EQ(htmlWritten(line, "hdr"), htmlEach(line, "hdr")) << why;
}

std::vector<Cell> plainLine(size_t length) {
  std::vector<Cell> line(length);
  for (size_t i = 0; i < length; ++i) line[i].ch = U'a' + static_cast<char32_t>(i % 26);
  return line;
}

// Characters that one writer or another treats apart: plain ASCII, the five
// that HTML escapes, the ASCII characters one bit away from them, and
// characters beyond ASCII whose low byte or low 16 bits are those of one of
// them.
constexpr char32_t kTellingCharacters[] = {
    U'a', U' ', U'&', U'<', U'>', U'"', U'\'', U'%', U'=', U'?', U'!', U'#', U'(', U'.',
    0x7F, 0x80, 0xE9, 0x126, 0x13C, 0x7FF, 0x800, 0x2500, 0xFF3C, 0xFFFD, 0x1003E};

TEST(CellText, LinesOfEveryLengthWithEachCharacterAnywhere) {
  for (size_t length = 0; length <= 50; ++length) {
    expectBothAgree(plainLine(length), "plain, " + std::to_string(length) + " cells");
    for (const char32_t ch : kTellingCharacters) {
      for (const size_t at : {size_t{0}, length / 2, length - 1}) {
        if (at >= length) continue;
        std::vector<Cell> line = plainLine(length);
        line[at].ch = ch;
        expectBothAgree(line, "U+" + std::to_string(ch) + " at " + std::to_string(at) + " of " +
                                  std::to_string(length));
      }
    }
  }
}

TEST(CellText, EveryAsciiCharacterAndEveryLook) {
  std::vector<Cell> ascii;
  for (char32_t c = 0; c < 0x80; ++c) ascii.push_back({c, CellKind::Text, 0});
  expectBothAgree(ascii, "all of ASCII");

  const CellKind kinds[] = {CellKind::Text, CellKind::Leader, CellKind::Code, CellKind::Field,
                            CellKind::NoteMark};
  for (const CellKind kind : kinds) {
    for (uint16_t attributes = 0; attributes < 32; ++attributes) {
      std::vector<Cell> line = plainLine(20);
      for (size_t i = 5; i < 18; ++i) line[i] = {line[i].ch, kind, attributes};
      expectBothAgree(line, "a run of look " + std::to_string(attributes) + "/" +
                                std::to_string(static_cast<int>(kind)));
      for (Cell &cell : line) cell = {cell.ch, kind, attributes};
      expectBothAgree(line, "a whole line of that look");
    }
  }
}

// Random lines: runs of a few looks, of lengths around a block, with the
// telling characters among plain ones.
TEST(CellText, RandomLinesOfRunsAndCharacters) {
  std::mt19937 random(11);
  const auto pick = [&random](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  const Cell looks[] = {{U' ', CellKind::Text, 0},       {U' ', CellKind::Text, kBold},
                        {U' ', CellKind::Text, kBold | kUnderline},
                        {U' ', CellKind::Leader, 0},     {U' ', CellKind::Text, kGraphicsFont},
                        {U' ', CellKind::NoteMark, kItalic}};
  for (int round = 0; round < 3000; ++round) {
    std::vector<Cell> line;
    const size_t length = pick(80);
    while (line.size() < length) {
      const Cell look = looks[pick(std::size(looks))];
      for (size_t run = 1 + pick(20); run > 0 && line.size() < length; --run) {
        const char32_t ch = pick(4) == 0 ? kTellingCharacters[pick(std::size(kTellingCharacters))]
                                         : U'a' + static_cast<char32_t>(pick(26));
        line.push_back({ch, look.kind, look.attributes});
      }
    }
    expectBothAgree(line, "random line " + std::to_string(round));
    if (HasFailure()) return;
  }
}

// The bits of the breaking spaces among up to a block of cells, against a
// test of each cell: spaces of every kind and look, characters whose low
// byte or whose look's bytes a careless mask would take for a space's.
TEST(CellText, BreakingSpaceBitsMarkTheSpacesOfDocumentText) {
  std::mt19937 random(12);
  const auto pick = [&random](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  const Cell cells[] = {
      {U' ', CellKind::Text, 0},     {U' ', CellKind::Text, kBold | kUnderline},
      {U' ', CellKind::Code, 0},     {U' ', CellKind::Field, 0},
      {U' ', CellKind::Leader, 0},   {U' ', CellKind::NoteMark, 0},
      {U'a', CellKind::Text, 0},     {U'\u2520', CellKind::Text, 0},  // low byte 0x20
      {U'\u0120', CellKind::Text, 0}, {U'!', CellKind::Text, 0x20},
  };
  for (int round = 0; round < 5000; ++round) {
    std::vector<Cell> block(kCellsAtATime);
    for (Cell &cell : block) cell = cells[pick(std::size(cells))];
    const size_t n = 1 + pick(kCellsAtATime);
    uint32_t expected = 0;
    for (size_t i = 0; i < n; ++i) expected |= uint32_t{isBreakingSpace(block[i])} << i;
    ASSERT_EQ(breakingSpaceBits(block.data(), n), expected) << "round " << round << ", " << n << " cells";
  }
}

// Eight ASCII bytes as cells of a look, against the cells made one by one:
// every byte value below 0x80 in every position, with looks whose bytes
// are all set or all clear.
TEST(CellText, AsciiCellsTakeTheirCharactersAndTheLook) {
  const Cell looks[] = {kBlankCell, {U' ', CellKind::NoteMark, 0xFFFF}, {U' ', CellKind::Code, kBold}};
  for (const Cell &look : looks) {
    for (unsigned first = 0; first < 0x80; first += 8) {
      unsigned char bytes[8];
      for (unsigned i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>((first + i * 17) % 0x80);
      Cell cells[10];
      std::fill(std::begin(cells), std::end(cells), Cell{U'?', CellKind::Field, 7});
      writeAsciiCells(bytes, look, cells + 1);
      EXPECT_EQ(cells[0], (Cell{U'?', CellKind::Field, 7})) << "nothing before them is written";
      EXPECT_EQ(cells[9], (Cell{U'?', CellKind::Field, 7})) << "nothing after them is written";
      for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(cells[1 + i], (Cell{bytes[i], look.kind, look.attributes})) << first << " " << i;
      }
    }
  }
}

}  // namespace
}  // namespace m11view
