#include "json_line_writer.h"

#include <algorithm>
#include <cstring>

#include "json_text.h"
#include "utf8.h"

namespace m11view {

void JsonLineWriter::beginRecord() {
  record_.Clear();
  writer_.Reset(record_);
  writer_.StartObject();
}

void JsonLineWriter::endRecord() {
  writer_.EndObject();
  out_.append(record_.GetString(), record_.GetSize());
  out_.push_back('\n');
}

// Keys are the format's own names (letters, digits and underscores),
// which need no escape: they go in quoted as they are, as a raw value the
// writer still puts the comma or colon before. RapidJSON's Key would scan
// each for escapes: 4.1% of the JSON view's instructions on prose, 10% on
// escapes, 9.0% on commands (8 MB documents, callgrind).
void JsonLineWriter::key(std::string_view name) {
  char quoted[kLongestKey + 2];
  if (name.size() > kLongestKey) {
    writer_.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    return;
  }
  quoted[0] = '"';
  std::memcpy(quoted + 1, name.data(), name.size());
  quoted[name.size() + 1] = '"';
  writer_.RawValue(quoted, name.size() + 2, rapidjson::kStringType);
}

// Checked before the writer sees it: RapidJSON copies ill-formed bytes into
// the line as they are, or, told to validate, stops half-way through the
// string and leaves the line broken.
void JsonLineWriter::string(std::string_view utf8) {
  const Utf8Check check = checkUtf8(utf8);
  const bool repaired = check.validLength != utf8.size();
  if (repaired) {
    repaired_ = repairUtf8(utf8);
    utf8 = repaired_;
  }
  const size_t start = record_.GetSize();
  writer_.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
  // The check stops at the first ill-formed byte, so a repaired string may
  // hold a line separator that it did not reach.
  if (check.hasLineSeparator || repaired) escapeLineSeparatorsFrom(start);
}

void JsonLineWriter::escapeLineSeparatorsFrom(size_t from) {
  tail_.assign(record_.GetString() + from, record_.GetSize() - from);
  escapeLineSeparators(tail_);
  record_.Pop(record_.GetSize() - from);
  char *room = record_.Push(tail_.size());
  std::copy(tail_.begin(), tail_.end(), room);
}

void JsonLineWriter::character(char32_t c) {
  std::string utf8;
  appendUtf8(utf8, c);
  string(utf8);
}

}  // namespace m11view
