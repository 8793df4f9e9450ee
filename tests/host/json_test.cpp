// m11view --format=json: every line a JSON object on its own, the records
// in their documented order with their keys in order, the text of the runs
// the same as the plain view's, commands apart from the text, giant
// paragraphs cut into continuation records, and file names that are not
// UTF-8.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "m11_source.h"
#include "m11view_runner.h"
#include "random_document.h"

namespace {

using m11doc::bytes;
using m11doc::Document;
using m11host::follow;
using m11host::kEnd;
using m11host::runM11view;
using m11host::ScratchDir;
using rapidjson::Value;

const char *const kSamples[] = {"letter", "report", "table", "symbols", "commands"};

std::string samplePath(const char *name) {
  return std::string(VS_M11_SAMPLES_DIR) + "/" + name + ".m11";
}

std::string fromSource(const std::string &source) {
  const m11doc::SourceResult r = m11doc::writeDocument(source);
  EXPECT_EQ(r.error, "") << source;
  return r.document;
}

// ---- Reading the output back ------------------------------------------------

std::string compact(const Value &v) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  v.Accept(writer);
  return {buffer.GetString(), buffer.GetSize()};
}

// The member `name` of `v`, or null when `v` is no object or lacks it, so
// that a wrong record fails a comparison instead of the test program.
const Value &at(const Value &v, const char *name) {
  static const Value kNull;
  if (!v.IsObject()) return kNull;
  const auto m = v.FindMember(name);
  return m == v.MemberEnd() ? kNull : m->value;
}

std::string str(const Value &v) { return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : "(none)"; }
int64_t num(const Value &v) { return v.IsInt64() ? v.GetInt64() : -1; }
std::string typeOf(const Value &record) { return str(at(record, "type")); }

std::vector<std::string> keysOf(const Value &v) {
  std::vector<std::string> keys;
  if (v.IsObject()) {
    for (const auto &m : v.GetObject()) keys.emplace_back(m.name.GetString());
  }
  return keys;
}

const std::vector<std::string> kDocumentKeys = {"type",         "schema",    "file",
                                                "margin_column", "margin_twips", "generator",
                                                "looks_like_mass11", "format_warning"};
const std::vector<std::string> kParagraphKeys = {"type",   "index",   "continued", "subdocument",
                                                 "format", "content", "ended"};
const std::vector<std::string> kSummaryKeys = {
    "type", "bytes_read", "paragraphs", "words", "characters", "non_ascii_characters",
    "graphics_characters", "page_breaks", "subdocuments", "truncated"};

struct JsonOutput {
  m11host::RunResult run;
  std::vector<std::string> lines;
  std::vector<rapidjson::Document> records;
};

// Every line must be one JSON object in valid UTF-8, read on its own.
JsonOutput readJsonLines(m11host::RunResult run) {
  JsonOutput out;
  out.run = std::move(run);
  const std::string &text = out.run.out;
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line is cut";
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    out.lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  for (const std::string &line : out.lines) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseValidateEncodingFlag>(line.data(), line.size());
    EXPECT_FALSE(d.HasParseError()) << "line " << out.records.size() + 1 << ": "
                                    << line.substr(0, 200);
    EXPECT_TRUE(d.IsObject()) << line.substr(0, 200);
    out.records.push_back(std::move(d));
  }
  return out;
}

JsonOutput convert(const std::string &path) {
  return readJsonLines(runM11view({"--format=json", path}));
}

JsonOutput convertBytes(const std::string &document, const std::string &name = "d.m11") {
  ScratchDir dir;
  return convert(dir.file(name, document));
}

// The document record first, the summary last, paragraph records between
// with their keys in order, indexes counting up, and continuation records
// only after a record of the same paragraph that did not end it.
void expectRecordFrame(const JsonOutput &out, uint64_t fileSize) {
  ASSERT_EQ(out.run.status, 0) << out.run.err;
  ASSERT_GE(out.records.size(), 2u);
  const Value &first = out.records.front();
  EXPECT_EQ(keysOf(first), kDocumentKeys);
  EXPECT_EQ(typeOf(first), "document");
  EXPECT_EQ(num(at(first, "schema")), 1);
  EXPECT_EQ(num(at(first, "margin_twips")), num(at(first, "margin_column")) * 144);
  EXPECT_EQ(str(at(first, "generator")), "m11view " M11VIEW_VERSION);
  const Value &last = out.records.back();
  EXPECT_EQ(keysOf(last), kSummaryKeys);
  EXPECT_EQ(typeOf(last), "summary");
  EXPECT_EQ(at(last, "bytes_read").IsUint64() ? at(last, "bytes_read").GetUint64() : 0, fileSize);
  EXPECT_EQ(keysOf(at(last, "subdocuments")),
            (std::vector<std::string>{"header", "footer", "footnote", "comment"}));

  int64_t paragraphs = 0;
  bool previousEnded = true;
  for (size_t i = 1; i + 1 < out.records.size(); ++i) {
    const Value &r = out.records[i];
    ASSERT_EQ(keysOf(r), kParagraphKeys) << out.lines[i].substr(0, 200);
    const bool continued = at(r, "continued").IsTrue();
    if (continued) {
      EXPECT_FALSE(previousEnded) << "a continuation after a paragraph's end, line " << i + 1;
      EXPECT_EQ(num(at(r, "index")), paragraphs - 1);
    } else {
      EXPECT_EQ(num(at(r, "index")), paragraphs);
      ++paragraphs;
    }
    previousEnded = at(r, "ended").IsTrue();
    EXPECT_TRUE(at(r, "content").IsArray());
  }
  EXPECT_EQ(num(at(last, "paragraphs")), paragraphs);
}

// ---- The text of the runs -----------------------------------------------------

// The document's literal text as the plain view writes it, made of the
// content items: tabs, non-breaking spaces and page breaks as characters,
// a space where a subdocument begins or ends or the layout changes, a
// newline per paragraph.
std::string textOfRuns(const JsonOutput &out) {
  std::string text;
  for (size_t i = 1; i + 1 < out.records.size(); ++i) {
    const Value &r = out.records[i];
    const bool continues = i + 2 < out.records.size() && at(out.records[i + 1], "continued").IsTrue();
    if (!at(r, "content").IsArray()) continue;
    for (const Value &item : at(r, "content").GetArray()) {
      if (at(item, "text").IsString()) {
        text += str(at(item, "text"));
      } else if (at(item, "begin_subdocument").IsString() || at(item, "end_subdocument").IsString() ||
                 item.HasMember("format")) {
        text += ' ';
      } else {
        const std::string special = str(at(item, "special"));
        if (special == "tab") text += '\t';
        if (special == "nbsp") text += "\u00A0";
        if (special == "page_break") text += '\f';
      }
    }
    if (!continues) text += '\n';
  }
  return text;
}

// Split on the white space of the summary's word count: ASCII white space
// and U+00A0.
std::vector<std::string> wordsOf(const std::string &text) {
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool nbsp = c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0';
    if (c == ' ' || (c >= '\t' && c <= '\r') || nbsp) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (nbsp) ++i;
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The plain view's own touches, which JSON leaves to its readers, undone
// on both sides: it marks the lines of a comment with "[Comment]" where
// JSON has the subdocument's marks, and closes up punctuation to the word
// before where a field or command was left out ("on <DATE>." gives "on.").
// Closing up every such gap on both sides leaves every other word boundary
// to compare.
std::string closeUpPunctuation(const std::string &text) {
  std::string closed;
  for (const char c : text) {
    if (std::string_view(".,;:!?)]}").find(c) != std::string_view::npos) {
      while (!closed.empty() && (closed.back() == ' ' || (closed.back() >= '\t' && closed.back() <= '\r'))) {
        closed.pop_back();
      }
    }
    closed += c;
  }
  return closed;
}

std::string withoutCommentMarks(std::string text) {
  // Closing up may have taken the space after it.
  const std::string_view mark = "[Comment]";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.erase(at, mark.size());
  }
  return text;
}

std::vector<std::string> comparableWords(const std::string &text) {
  return wordsOf(closeUpPunctuation(text));
}

// Where two word lists first differ, with a few words of context: whole
// lists of a random document are too long to read.
std::string firstDifference(const std::vector<std::string> &ours,
                            const std::vector<std::string> &plains) {
  const auto [a, b] = std::mismatch(ours.begin(), ours.end(), plains.begin(), plains.end());
  const auto context = [](auto from, auto end) {
    std::string words;
    for (int n = 0; n < 6 && from != end; ++n, ++from) words += "[" + *from + "] ";
    return words;
  };
  const auto back = std::min<std::ptrdiff_t>(a - ours.begin(), 3);
  return "words differ after " + std::to_string(a - ours.begin()) + ":\n  json:  " +
         context(a - back, ours.end()) + "\n  plain: " + context(b - back, plains.end());
}

int64_t characterCount(const JsonOutput &out) {
  int64_t count = 0;
  for (size_t i = 1; i + 1 < out.records.size(); ++i) {
    if (!at(out.records[i], "content").IsArray()) continue;
    for (const Value &item : at(out.records[i], "content").GetArray()) {
      if (!at(item, "text").IsString()) continue;
      for (const char c : str(at(item, "text"))) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
      }
    }
  }
  return count;
}

// The runs give the plain view's words, and the summary counts them and
// their characters.
void expectPlainWords(const std::string &path) {
  const JsonOutput out = convert(path);
  expectRecordFrame(out, std::filesystem::file_size(path));
  const auto plain = runM11view({"--format=plain", path});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string text = textOfRuns(out);
  const std::vector<std::string> ours = comparableWords(text);
  const std::vector<std::string> plains = comparableWords(withoutCommentMarks(plain.out));
  EXPECT_TRUE(ours == plains) << firstDifference(ours, plains);
  const Value &summary = out.records.back();
  EXPECT_EQ(num(at(summary, "words")), static_cast<int64_t>(wordsOf(text).size()));
  EXPECT_EQ(num(at(summary, "characters")), characterCount(out));
}

TEST(JsonLines, SamplesGiveThePlainViewsWords) {
  for (const char *sample : kSamples) {
    SCOPED_TRACE(sample);
    expectPlainWords(samplePath(sample));
  }
}

TEST(JsonLines, RandomDamagedDocumentsGiveThePlainViewsWords) {
  ScratchDir dir;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<uint8_t> doc = m11hard::RandomDocument(seed).make();
    expectPlainWords(dir.file("r.m11", std::string(doc.begin(), doc.end())));
    if (HasFatalFailure()) return;
  }
}

// The first record of a sample, whole.
TEST(JsonLines, DocumentRecordDescribesTheFile) {
  const JsonOutput out = convert(samplePath("report"));
  ASSERT_FALSE(out.lines.empty());
  EXPECT_EQ(out.lines.front(),
            R"({"type":"document","schema":1,"file":"report.m11","margin_column":12,)"
            R"("margin_twips":1728,"generator":"m11view )" M11VIEW_VERSION
            R"(","looks_like_mass11":true,"format_warning":null})");
  // Standard input has no name of its own.
  const auto fromStdin = readJsonLines(runM11view({"--format=json", "-"}, Document("10").str()));
  ASSERT_FALSE(fromStdin.records.empty());
  EXPECT_EQ(str(at(fromStdin.records.front(), "file")), "stdin");
  EXPECT_EQ(num(at(fromStdin.records.front(), "margin_column")), 10);
}

TEST(JsonLines, SummaryCountsTheDocument) {
  const JsonOutput out = convertBytes(fromSource(
      "<BH=1>\nHead\n<EH=1>\n{g}──{/g} café{nbsp}au lait{tab}x{page}y{shy}z{pagenum}\n"
      "a{footnote}one{/footnote} b{footnote}two{/footnote}\n"));
  ASSERT_FALSE(out.lines.empty());
  // Words: Head, ──, café, au, lait, x, yz, a, one, b, two. Characters of
  // text runs only: not the specials or the commands.
  EXPECT_EQ(out.lines.back(),
            R"({"type":"summary","bytes_read":)" +
                std::to_string(num(at(out.records.back(), "bytes_read"))) +
                R"(,"paragraphs":3,"words":11,"characters":30,"non_ascii_characters":3,)"
                R"("graphics_characters":2,"page_breaks":1,)"
                R"("subdocuments":{"header":1,"footer":0,"footnote":2,"comment":0},"truncated":null})");
}

// ---- Content items ------------------------------------------------------------

// A paragraph record without its format, which the format cases check.
std::string withoutFormat(const Value &record) {
  return R"({"subdocument":)" + compact(at(record, "subdocument")) + R"(,"content":)" +
         compact(at(record, "content")) + R"(,"ended":)" + compact(at(record, "ended")) + "}";
}

struct ContentCase {
  const char *why;
  std::string document;
  std::vector<std::string> paragraphs;  // withoutFormat of each paragraph record
};

void PrintTo(const ContentCase &c, std::ostream *os) { *os << c.why; }

std::string nameOf(const ::testing::TestParamInfo<ContentCase> &info) {
  return m11host::caseName(info.param.why);
}

class Content : public ::testing::TestWithParam<ContentCase> {};

TEST_P(Content, ItemsStandInDocumentOrder) {
  const JsonOutput out = convertBytes(GetParam().document);
  expectRecordFrame(out, GetParam().document.size());
  std::vector<std::string> paragraphs;
  for (size_t i = 1; i + 1 < out.records.size(); ++i) paragraphs.push_back(withoutFormat(out.records[i]));
  EXPECT_EQ(paragraphs, GetParam().paragraphs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Content,
    ::testing::Values(
        ContentCase{"attributes are named only when on, and combine",
                    fromSource("{b}bo{/b} {i}it{/i}{u}un{/u}{s}st{/s}{g}──{/g}{b}{u}x{/u}{/b}"),
                    {R"({"subdocument":null,"content":[{"text":"bo","bold":true},{"text":" "},)"
                     R"({"text":"it","italic":true},{"text":"un","underline":true},)"
                     R"({"text":"st","strike":true},{"text":"──","graphics":true},)"
                     R"({"text":"x","bold":true,"underline":true}],"ended":true})"}},
        ContentCase{"specials by name; an unknown follow code is command text",
                    fromSource("a{tab}b{nbsp}c{shy}d{page}e{pagenum}{date}{f:q}f"),
                    {R"({"subdocument":null,"content":[{"text":"a"},{"special":"tab"},)"
                     R"({"text":"b"},{"special":"nbsp"},{"text":"c"},{"special":"soft_hyphen"},)"
                     R"({"text":"d"},{"special":"page_break"},{"text":"e"},)"
                     R"({"special":"page_number"},{"special":"date"},{"command":"q","class":7},)"
                     R"({"text":"f"}],"ended":true})"}},
        ContentCase{"a special keeps the attributes it stands in",
                    fromSource("{u}a{tab}b{/u}"),
                    {R"({"subdocument":null,"content":[{"text":"a","underline":true},)"
                     R"({"special":"tab","underline":true},{"text":"b","underline":true}],)"
                     R"("ended":true})"}},
        ContentCase{"commands are never text; literal characters are, quotes escaped",
                    Document().text("a<Zz=1>b\"" + bytes({133, 52, 200}) + "\\" + kEnd).str(),
                    {R"({"subdocument":null,"content":[{"text":"a"},{"command":"<Zz=1>","class":1},)"
                     R"({"text":"b\"╚\\"}],"ended":true})"}},
        ContentCase{"a footnote begins and ends inside its paragraph",
                    fromSource("year{footnote}Note.{/footnote}next"),
                    {R"({"subdocument":null,"content":[{"text":"year"},)"
                     R"({"begin_subdocument":"footnote","number":null},{"text":"Note."},)"
                     R"({"end_subdocument":"footnote"},{"text":"next"}],"ended":true})"}},
        ContentCase{"paragraphs inside a header name it; its number comes with its beginning",
                    Document()
                        .text("<BH=2>" + kEnd)
                        .text("Head" + kEnd)
                        .text("<EH=2>" + kEnd)
                        .text("Body" + kEnd)
                        .str(),
                    {R"({"subdocument":null,"content":[{"begin_subdocument":"header","number":2},)"
                     R"({"command":"<BH=2>","class":7}],"ended":true})",
                     R"({"subdocument":{"kind":"header","number":2},"content":[{"text":"Head"}],)"
                     R"("ended":true})",
                     R"({"subdocument":{"kind":"header","number":2},"content":[)"
                     R"({"end_subdocument":"header"},{"command":"<EH=2>","class":7}],"ended":true})",
                     R"({"subdocument":null,"content":[{"text":"Body"}],"ended":true})"}},
        ContentCase{"a comment begins and ends inside its paragraph",
                    Document().text("<BC=1>note<EC=1>" + kEnd).str(),
                    {R"({"subdocument":null,"content":[{"begin_subdocument":"comment","number":null},)"
                     R"({"command":"<BC=1>","class":7},{"text":"note"},)"
                     R"({"end_subdocument":"comment"},{"command":"<EC=1>","class":7}],)"
                     R"("ended":true})"}},
        ContentCase{"empty paragraphs; text the end of the document cut off has not ended",
                    Document().text(kEnd).text(kEnd).text("cut").str(),
                    {R"({"subdocument":null,"content":[],"ended":true})",
                     R"({"subdocument":null,"content":[],"ended":true})",
                     R"({"subdocument":null,"content":[{"text":"cut"}],"ended":false})"}},
        ContentCase{"code page 437 glyphs arrive as UTF-8",
                    Document()
                        .text(bytes({133, 64}) + "U{|}" + bytes({129, 64, 126, 129, 128, 'i'}) + kEnd)
                        .str(),
                    {R"({"subdocument":null,"content":[{"text":"¶←↑→↓é"}],"ended":true})"}}),
    nameOf);

// ---- Formats ----------------------------------------------------------------------

TEST(JsonWriter, ParagraphFormatCarriesTheRuler) {
  const std::string doc = fromSource(".ruler [ 15L...B...<..T...,>...V..-D....R\nx\n");
  const JsonOutput out = convertBytes(doc);
  expectRecordFrame(out, doc.size());
  ASSERT_EQ(out.records.size(), 3u);
  EXPECT_EQ(compact(at(out.records[1], "format")),
            R"({"alignment":"left","margin_left":0,"margin_right":4752,"indent_first":1152,)"
            R"("indent_left":576,"indent_right":3024,"line_spacing":360,"tab_stops":[)"
            R"({"kind":"left","position":2160,"leader":" "},)"
            R"({"kind":"right","position":2880,"leader":"."},)"
            R"({"kind":"centre","position":3456,"leader":" "},)"
            R"({"kind":"decimal","position":4032,"leader":"-","decimal_char":"."}]})");
}

// A ruler between two records of one paragraph changes the layout inside
// it: the text after it has the new format, which a format item brings.
TEST(JsonWriter, ChangeInsideAParagraphIsAnItem) {
  const std::string doc = Document().text("one ").ruler("..20").text("two" + kEnd).str();
  const JsonOutput out = convertBytes(doc);
  expectRecordFrame(out, doc.size());
  ASSERT_EQ(out.records.size(), 3u);
  const Value &content = at(out.records[1], "content");
  ASSERT_TRUE(content.IsArray());
  ASSERT_EQ(content.Size(), 3u) << compact(content);
  EXPECT_EQ(compact(content[0]), R"({"text":"one "})");
  EXPECT_EQ(num(at(at(content[1], "format"), "line_spacing")), 480) << compact(content[1]);
  EXPECT_EQ(compact(content[2]), R"({"text":"two"})");
  EXPECT_EQ(num(at(at(out.records[1], "format"), "line_spacing")), 240);
}

// The page starts a new line where the layout changes inside a paragraph,
// at a ruler as at a centred line's start and end: the text on either side
// is two words in the count as in every view.
TEST(JsonLines, TheWordCountBreaksWhereTheLayoutChanges) {
  const std::string centre = m11doc::bytes({133, 4, 'C'});
  const struct {
    const char *name;
    std::string doc;
    std::vector<std::string> words;
  } cases[] = {
      {"ruler", Document().text("one").ruler("..20").text("two" + kEnd).str(), {"one", "two"}},
      {"centred line", Document().text("one" + centre + "two" + kEnd).text("three" + kEnd).str(),
       {"one", "two", "three"}},
  };
  for (const auto &c : cases) {
    ScratchDir dir;
    const std::string path = dir.file("d.m11", c.doc);
    const JsonOutput out = convert(path);
    EXPECT_EQ(num(at(out.records.back(), "words")), static_cast<int64_t>(c.words.size())) << c.name;
    EXPECT_EQ(wordsOf(textOfRuns(out)), c.words) << c.name;
    const auto plain = runM11view({"--format=plain", path});
    EXPECT_EQ(wordsOf(plain.out), c.words) << c.name;
  }
}

// ---- Giant paragraphs ---------------------------------------------------------------

// A few megabytes without a paragraph end, with quotes and backslashes
// that take twice their size escaped, in a footnote: continuation records
// of the same index, each line under 64 KiB, each naming the footnote
// that is open where it begins, only the last one ended, the same text.
TEST(JsonLines, GiantParagraphGoesOnInContinuationRecords) {
  Document doc;
  std::string expected;
  const std::string chunk = "words \"quoted\" and back\\slashed ";
  std::string body;
  while (body.size() + chunk.size() <= 1000) body += chunk;
  // A footnote opens at once, so that every continuation record names it.
  doc.text(follow('F'));
  for (int i = 0; i < 3000; ++i) {
    doc.text(body);
    expected += body;
  }
  doc.text(follow('E') + "last" + kEnd).text("after" + kEnd);
  expected += "last";

  const JsonOutput out = convertBytes(doc.str());
  expectRecordFrame(out, doc.size());
  ASSERT_GT(out.records.size(), 40u);
  std::string text;
  size_t pieces = 0;
  for (size_t i = 1; i + 2 < out.records.size(); ++i) {
    const Value &r = out.records[i];
    EXPECT_LT(out.lines[i].size(), 64u * 1024) << "line " << i + 1;
    EXPECT_EQ(num(at(r, "index")), 0);
    EXPECT_EQ(at(r, "continued").IsTrue(), i > 1);
    EXPECT_EQ(at(r, "ended").IsTrue(), i + 3 == out.records.size());
    EXPECT_EQ(compact(at(r, "subdocument")),
              i > 1 ? R"({"kind":"footnote","number":null})" : "null");
    if (!at(r, "content").IsArray()) continue;
    for (const Value &item : at(r, "content").GetArray()) {
      if (at(item, "text").IsString()) text += str(at(item, "text"));
    }
    ++pieces;
  }
  EXPECT_GT(pieces, 40u);
  // Megabytes: a difference is shown by its size and place, not printed.
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text == expected) << "first difference at byte "
                                << std::mismatch(text.begin(), text.end(), expected.begin(),
                                                 expected.end()).first - text.begin();
  EXPECT_EQ(withoutFormat(out.records[out.records.size() - 2]),
            R"({"subdocument":null,"content":[{"text":"after"}],"ended":true})");
  EXPECT_EQ(num(at(out.records.back(), "paragraphs")), 2);
}

// ---- File names --------------------------------------------------------------------

struct NameCase {
  const char *why;
  std::string fileName;
  std::string shown;         // the "file" string as read back
  std::string escapedInLine; // how it stands in the line
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.why; }

std::string nameCaseName(const ::testing::TestParamInfo<NameCase> &info) {
  return m11host::caseName(info.param.why);
}

class FileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileName, GivesValidJsonOnOneLine) {
  const JsonOutput out = convertBytes(Document().text("x" + kEnd).str(), GetParam().fileName);
  ASSERT_EQ(out.run.status, 0) << out.run.err;
  ASSERT_EQ(out.lines.size(), 3u);
  EXPECT_EQ(str(at(out.records.front(), "file")), GetParam().shown);
  EXPECT_NE(out.lines.front().find(R"("file":")" + GetParam().escapedInLine + R"(")"),
            std::string::npos)
      << out.lines.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileName,
    ::testing::Values(
        NameCase{"a Latin-1 byte becomes U+FFFD", "caf\xE9.m11", "caf\uFFFD.m11", "caf\uFFFD.m11"},
        NameCase{"a cut sequence, a surrogate and an overlong form each become U+FFFD",
                 "a\xE2\x82-\xED\xA0\x80-\xC0\xAF.m11",
                 "a\uFFFD-\uFFFD\uFFFD\uFFFD-\uFFFD\uFFFD.m11",
                 "a\uFFFD-\uFFFD\uFFFD\uFFFD-\uFFFD\uFFFD.m11"},
        NameCase{"line and paragraph separators are escaped for line readers",
                 "a\u2028b\u2029c\xC2\x85.m11", "a\u2028b\u2029c\xC2\x85.m11",
                 R"(a\u2028b\u2029c\u0085.m11)"},
        NameCase{"control characters and quotes are escaped", "new\nline\t\"q\".m11",
                 "new\nline\t\"q\".m11", R"(new\nline\t\"q\".m11)"},
        NameCase{"valid UTF-8 stays as it is", "Göteborg ☺.m11", "Göteborg ☺.m11",
                 "Göteborg ☺.m11"}),
    nameCaseName);

}  // namespace
