// Fuzz target: document bytes through the document reader into the two
// writers for pipelines, plain text and JSON Lines, from one decoding. The
// control bytes (view_harness.h) change nothing in these writers but are
// read as in the other view targets, so that the corpora can be shared.
//
// Beyond the sanitizers it checks what a pipeline relies on:
// - every JSON line parses on its own (RapidJSON's reader, strict), is an
//   object with a "type", and stays under the 64 KiB line limit that the
//   view promises;
// - the plain view holds the same characters as the JSON text runs, once
//   whitespace (which the plain view closes up around left-out fields and
//   adds between a subdocument and its paragraph) and the marks it adds to
//   comments are taken out (with the same characters of the document's
//   own text: see withoutCommentMarks);
// - output grows in proportion to what the document gave: a JSON record
//   repeats its paragraph's format, at most 40 tab stops, so about 4 KB
//   per paragraph or layout change, and a character costs at most a run
//   item of its own with every attribute named (about 100 bytes); a plain
//   line adds at most its comment mark and line end to what it shows.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "event_census.h"
#include "json_writer.h"
#include "plain_writer.h"
#include "view_harness.h"

namespace {

using namespace m11fuzz;

constexpr size_t kJsonLineLimit = 64 * 1024;
constexpr uint64_t kJsonBytesPerUnit = 4096;
constexpr uint64_t kPlainBytesPerUnit = 16;

// `text` without ASCII whitespace and without U+00A0, which the plain view
// writes for a non-breaking space.
std::string withoutSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v') continue;
    if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      ++i;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// `text` with every "[Comment]" deleted, again wherever a deletion makes a
// new one. The plain view starts every line of a comment with the mark
// "[Comment] ", and the document's own text may hold the same characters
// anywhere; deleting them from both sides compares what is left. The word
// overlaps no copy of itself, so the order of the deletions does not
// matter.
std::string withoutCommentMarks(std::string text) {
  constexpr std::string_view kMark = "[Comment]";
  size_t at = text.find(kMark);
  while (at != std::string::npos) {
    text.erase(at, kMark.size());
    at = text.find(kMark, at >= kMark.size() ? at - kMark.size() : 0);
  }
  return text;
}

// Checks every line and returns the text of all "text" items in order.
std::string checkJsonLines(const std::string &json) {
  mustHold(!json.empty() && json.back() == '\n', "JSON: output ends with a line end");
  std::string text;
  size_t records = 0;
  for (size_t at = 0; at < json.size();) {
    const size_t end = json.find('\n', at);
    const std::string line = json.substr(at, end - at);
    at = end + 1;
    mustHold(line.size() < kJsonLineLimit, "JSON: line over 64 KiB", std::to_string(line.size()));
    rapidjson::Document record;
    record.Parse(line.c_str(), line.size());
    mustHold(!record.HasParseError(), "JSON: line does not parse",
             std::string(rapidjson::GetParseError_En(record.GetParseError())) + " at " +
                 std::to_string(record.GetErrorOffset()) + ": " + line.substr(0, 200));
    mustHold(record.IsObject() && record.HasMember("type") && record["type"].IsString(),
             "JSON: record without a type", line.substr(0, 200));
    ++records;
    const std::string_view type = record["type"].GetString();
    if (records == 1) mustHold(type == "document", "JSON: the document record first");
    if (type != "paragraph") continue;
    mustHold(record.HasMember("content") && record["content"].IsArray(), "JSON: paragraph content");
    for (const auto &item : record["content"].GetArray()) {
      mustHold(item.IsObject(), "JSON: content item is an object");
      if (!item.HasMember("text")) continue;
      const auto &run = item["text"];
      mustHold(run.IsString() && run.GetStringLength() > 0, "JSON: text run is a non-empty string");
      text.append(run.GetString(), run.GetStringLength());
    }
  }
  mustHold(records >= 2, "JSON: a document and a summary record");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const ViewInput in = splitInput(data, size);
  EventCensus census(in.control.paper);
  CapturedOutput plainOut, jsonOut;
  m11view::PlainWriter plain(plainOut.buffer());
  const auto json = m11view::makeJsonWriter(jsonOut.buffer());
  TeeHandler tee;
  tee.add(census);
  tee.add(plain);
  tee.add(*json);
  readInto(in, tee);
  mustHold(json->failure().empty(), "JSON failed", json->failure());
  const std::string plainText = plainOut.take();
  const std::string jsonText = jsonOut.take();
  codePoints(plainText);
  codePoints(jsonText);

  const std::string runs = checkJsonLines(jsonText);
  mustHold(runs == census.text(), "JSON: text runs differ from the document's text");
  const std::string plainLiteral = withoutCommentMarks(withoutSpaces(plainText));
  const std::string runsLiteral = withoutCommentMarks(withoutSpaces(runs));
  if (plainLiteral != runsLiteral) {
    size_t at = 0;
    while (at < plainLiteral.size() && at < runsLiteral.size() && plainLiteral[at] == runsLiteral[at]) ++at;
    const size_t from = at > 40 ? at - 40 : 0;
    checkFailed("plain text differs from the JSON text runs",
                "at byte " + std::to_string(at) + "\nplain: " + plainLiteral.substr(from, 120) +
                    "\njson:  " + runsLiteral.substr(from, 120));
  }

  mustHold(jsonText.size() <= kJsonBytesPerUnit * census.units() + 8192,
           "JSON: output out of proportion to the document");
  mustHold(plainText.size() <= kPlainBytesPerUnit * census.units(),
           "plain: output out of proportion to the document");
  return 0;
}
