#include "json_line_writer.h"

#include <algorithm>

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

void JsonLineWriter::key(std::string_view name) {
  writer_.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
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
