// Documents cut off (a copy that failed part way) and files shorter than
// the header: what m11view says of each on standard error, in the batch
// report and in the JSON summary, and that whole documents draw none of it.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "document_kinds.h"
#include "m11_source.h"
#include "m11view_runner.h"

namespace {

namespace fs = std::filesystem;
using m11doc::Document;
using m11host::follow;
using m11host::kEnd;
using m11host::readFile;
using m11host::runM11view;
using m11host::ScratchDir;

const char *const kSamples[] = {"letter", "report", "table", "symbols", "commands"};
const std::string kShortFile =
    "does not look like a Mass 11 document (the file is shorter than the 500-byte header)";

std::string sample(const std::string &name) {
  return readFile(std::string(VS_M11_SAMPLES_DIR) + "/" + name + ".m11");
}

rapidjson::Document parse(const std::string &line) {
  rapidjson::Document d;
  d.Parse(line.data(), line.size());
  EXPECT_TRUE(d.IsObject()) << line;
  return d;
}

std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t begin = 0; begin < text.size();) {
    const size_t end = std::min(text.find('\n', begin), text.size());
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

// What one conversion of `bytes` said: on standard error, in its report
// line and in its JSON Lines.
struct Verdict {
  int status = -1;
  std::string err;
  rapidjson::Document report, documentRecord, summary;
  std::string path;
};

Verdict convert(const ScratchDir &dir, const std::string &bytes, const std::string &name = "cut.m11") {
  Verdict v;
  v.path = dir.file(name, bytes);
  const std::string report = dir / "report.jsonl";
  const auto r = runM11view({"--format=json", "--report=" + report, "-o", dir / "out", v.path});
  v.status = r.status;
  v.err = r.err;
  v.report = parse(readFile(report));
  const auto json = linesOf(readFile(dir / ("out/" + fs::path(name).stem().string() + ".jsonl")));
  EXPECT_GE(json.size(), 2u);
  if (json.size() < 2) return v;
  v.documentRecord = parse(json.front());
  v.summary = parse(json.back());
  return v;
}

std::vector<std::string> warningsOf(const rapidjson::Document &report) {
  std::vector<std::string> warnings;
  if (report.HasMember("warnings")) {
    for (const auto &w : report["warnings"].GetArray()) warnings.emplace_back(w.GetString());
  }
  return warnings;
}

// "at N: REASON" for the summary's "truncated", "null" for none.
std::string truncatedOf(const rapidjson::Document &summary) {
  if (!summary.HasMember("truncated")) return "(missing)";
  const auto &t = summary["truncated"];
  if (t.IsNull()) return "null";
  return "at " + std::to_string(t["at"].GetUint64()) + ": " + t["reason"].GetString();
}

// A document whose footnote runs on into its second record, and the size
// of its first, where a cut leaves the footnote open.
std::pair<std::string, size_t> footnoteOverTwoRecords() {
  Document doc;
  doc.text("Before the note" + follow('F') + "a note that goes on");
  const size_t firstRecordEnd = doc.size();
  doc.text(" into the next record." + follow('E') + " After it." + kEnd);
  return {doc.str(), firstRecordEnd};
}

struct CutCase {
  const char *what;
  std::string document;
  size_t cutAt;
  std::string message;  // after "m11view: FILE: "; empty for none
};

std::vector<CutCase> cutCases() {
  const std::string letter = sample("letter"), report = sample("report"),
                    commands = sample("commands");
  const auto [footnote, footnoteBoundary] = footnoteOverTwoRecords();
  const std::string inParagraph = "the document ends inside a paragraph";
  return {
      {"in the header", letter, 300, kShortFile},
      {"inside a record", letter, 2000,
       "cut off at byte 2000 (the last record declares 1021 bytes, 838 are there; " + inParagraph + ")"},
      {"at a record boundary inside a paragraph", letter, 2184,
       "cut off at byte 2184 (" + inParagraph + ")"},
      {"inside the length of a record", letter, 2185,
       "cut off at byte 2185 (the file ends inside the length of a record; " + inParagraph + ")"},
      {"at a record boundary after a paragraph end, which no reader can tell", letter, 2300, ""},
      {"after the command that opens a header", report, 582,
       "cut off at byte 582 (the document ends inside a header)"},
      {"inside a footnote, inside its record", report, 900,
       "cut off at byte 900 (the last record declares 186 bytes, 84 are there; the document ends "
       "inside a footnote)"},
      {"inside a footnote, at a record boundary", footnote, footnoteBoundary,
       "cut off at byte " + std::to_string(footnoteBoundary) +
           " (the document ends inside a footnote)"},
      {"after the command that opens a comment", commands, 826,
       "cut off at byte 826 (the document ends inside a comment)"},
  };
}

TEST(CutOff, EachCutSaysWhatWasCutAndIsStillConverted) {
  for (const CutCase &c : cutCases()) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ASSERT_LE(c.cutAt, c.document.size());
    const Verdict v = convert(dir, c.document.substr(0, c.cutAt));
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.err, c.message.empty() ? "" : "m11view: " + v.path + ": " + c.message + "\n");
    EXPECT_EQ(v.report["status"].GetString(), std::string(c.message.empty() ? "converted" : "warned"));
    EXPECT_EQ(warningsOf(v.report),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    const bool cutOff = c.message.rfind("cut off at byte ", 0) == 0;
    const std::string reason =
        cutOff ? c.message.substr(c.message.find('(') + 1, c.message.size() - c.message.find('(') - 2)
               : "";
    EXPECT_EQ(truncatedOf(v.summary),
              cutOff ? "at " + std::to_string(c.cutAt) + ": " + reason : "null");
  }
}

// A cut-off document is a damaged document, not a foreign file: --strict
// converts it, in every format; through a pipe it draws the same words.
TEST(CutOff, StrictConvertsItAndAPipeSaysTheSame) {
  ScratchDir dir;
  const std::string cut = dir.file("cut.m11", sample("letter").substr(0, 2000));
  const std::string said =
      "cut off at byte 2000 (the last record declares 1021 bytes, 838 are there; the document "
      "ends inside a paragraph)\n";
  for (const char *format : {"--format=text", "--format=trace", "--format=odt"}) {
    const auto r = runM11view({"--strict", format, "-o", dir / "out", cut});
    EXPECT_EQ(r.status, 0) << format;
    EXPECT_EQ(r.err, "m11view: " + cut + ": " + said) << format;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator{}), 3);
  const std::string command =
      "cat '" + cut + "' | '" M11VIEW_BINARY "' --format=plain - 2>&1 >/dev/null";
  FILE *p = popen(command.c_str(), "r");
  std::string err;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) err.append(buffer, n);
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(err, "m11view: -: " + said);
}

// Every whole document ends with its last record complete and its last
// paragraph ended: the samples, a long document of the writer, and the
// benchmarks' documents of every kind (several pieces of a megabyte
// included).
TEST(CutOff, WholeDocumentsAreNeverSaidToBeCutOff) {
  std::vector<std::pair<std::string, std::string>> documents;
  for (const char *name : kSamples) documents.emplace_back(name, sample(name));
  const m11doc::SourceResult longOne =
      m11doc::writeDocument(readFile(std::string(VS_M11_TESTS_DIR) + "/samples/long.m11src"));
  ASSERT_EQ(longOne.error, "");
  documents.emplace_back("long", longOne.document);
  for (const auto name : m11gen::kKindNames) {
    for (const uint64_t size : {uint64_t{600}, uint64_t{40000}, uint64_t{(1 << 20) + 5000}}) {
      for (const uint64_t seed : {1, 2, 3}) {
        const auto bytes = m11gen::generateInMemory(*m11gen::kindFromName(name), size, seed);
        documents.emplace_back(std::string(name) + "-" + std::to_string(size) + "-" +
                                   std::to_string(seed),
                               std::string(bytes.begin(), bytes.end()));
      }
    }
  }
  for (const auto &[name, bytes] : documents) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    const Verdict v = convert(dir, bytes, name + ".m11");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.err, "");
    EXPECT_EQ(warningsOf(v.report), std::vector<std::string>{});
    EXPECT_EQ(truncatedOf(v.summary), "null");
  }
}

// A file shorter than the header gets the one message of files that are no
// documents, with the reason; its JSON has no margin, since it has no
// header to hold one; the filter still reads it to its end.
TEST(ShortFiles, AreSaidToBeNoDocumentWithTheReason) {
  for (const size_t size : {0, 1, 499}) {
    SCOPED_TRACE(size);
    ScratchDir dir;
    const Verdict v = convert(dir, sample("letter").substr(0, size));
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.err, "m11view: " + v.path + ": " + kShortFile + "\n");
    EXPECT_EQ(warningsOf(v.report), std::vector<std::string>{kShortFile});
    EXPECT_FALSE(v.report["looks_like_mass11"].GetBool());
    EXPECT_TRUE(v.documentRecord["margin_column"].IsNull());
    EXPECT_TRUE(v.documentRecord["margin_twips"].IsNull());
    EXPECT_EQ(v.documentRecord["format_warning"].GetString(),
              std::string("the file is shorter than the 500-byte header"));
    EXPECT_EQ(truncatedOf(v.summary), "null");
    const auto trace = runM11view({"--format=trace", v.path});
    EXPECT_NE(trace.out.find("SignalBreak 2 0 -> 0\n< -1\n"), std::string::npos) << trace.out;
    const auto strict = runM11view({"--strict", "-o", dir / "strict", v.path});
    EXPECT_EQ(strict.status, 1);
    EXPECT_TRUE(fs::is_empty(dir / "strict"));
  }
  // From the header on, the margin is there.
  ScratchDir dir;
  const Verdict header = convert(dir, sample("letter").substr(0, 500));
  EXPECT_EQ(header.documentRecord["margin_column"].GetInt(), 10);
}

}  // namespace
