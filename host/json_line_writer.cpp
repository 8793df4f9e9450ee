#include "json_line_writer.h"

#include <algorithm>
#include <array>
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

namespace {

// How RapidJSON writes each byte inside a string: 0 for the byte itself,
// else the letter after the backslash ('u' for \u00XX).
constexpr std::array<char, 256> makeEscapes() {
  std::array<char, 256> escapes{};
  for (int b = 0; b < 0x20; ++b) escapes[b] = 'u';
  escapes['\b'] = 'b';
  escapes['\t'] = 't';
  escapes['\n'] = 'n';
  escapes['\f'] = 'f';
  escapes['\r'] = 'r';
  escapes['"'] = '"';
  escapes['\\'] = '\\';
  return escapes;
}

constexpr std::array<char, 256> kEscapes = makeEscapes();

// Whether one of the 8 bytes of `word` needs an escape: a control
// character, a quote or a backslash. Each test flags some byte exactly
// when one is there (a byte below 0x20 borrows into its own top bit, and
// so does a byte that the exclusive or turns to 0).
bool needsEscape(uint64_t word) {
  constexpr uint64_t ones = 0x0101010101010101, tops = ones * 0x80;
  const auto below = [&](uint64_t w, uint64_t n) { return (w - ones * n) & ~w & tops; };
  return (below(word, 0x20) | below(word ^ (ones * '"'), 1) | below(word ^ (ones * '\\'), 1)) != 0;
}

char *writeEscaped(char *out, unsigned char b) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const char escape = kEscapes[b];
  if (escape == 0) {
    *out++ = static_cast<char>(b);
    return out;
  }
  *out++ = '\\';
  *out++ = escape;
  if (escape == 'u') {
    *out++ = '0';
    *out++ = '0';
    *out++ = kHex[b >> 4];
    *out++ = kHex[b & 15];
  }
  return out;
}

}  // namespace

// Written here rather than by RapidJSON's String, which takes some 18
// instructions a byte and as many again for each short key: 8 bytes that
// need no escape are copied at once. The JSON view runs 15% fewer
// instructions on prose, 3.3% on escapes, 7.7% on commands (8 MB
// documents, callgrind). The bytes are those RapidJSON writes; the writer
// only puts the comma or colon before them.
void JsonLineWriter::quoted(std::string_view utf8) {
  writer_.RawValue("", 0, rapidjson::kStringType);
  char *const start = record_.Push(2 + 6 * utf8.size());
  char *out = start;
  *out++ = '"';
  size_t at = 0;
  for (; utf8.size() - at >= sizeof(uint64_t); at += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, utf8.data() + at, sizeof word);
    if (!needsEscape(word)) {
      std::memcpy(out, &word, sizeof word);
      out += sizeof word;
      continue;
    }
    for (size_t k = 0; k < sizeof word; ++k) {
      out = writeEscaped(out, static_cast<unsigned char>(utf8[at + k]));
    }
  }
  for (; at < utf8.size(); ++at) out = writeEscaped(out, static_cast<unsigned char>(utf8[at]));
  *out++ = '"';
  record_.Pop(static_cast<size_t>(start + 2 + 6 * utf8.size() - out));
}

// Keys are the format's own names (letters, digits and underscores), which
// need no escape: copied as they are, without a look at their bytes (4.1%
// of the JSON view's instructions on prose, 10% on escapes, 9.0% on
// commands, 8 MB documents, callgrind).
void JsonLineWriter::key(std::string_view name) {
  writer_.RawValue("", 0, rapidjson::kStringType);
  char *out = record_.Push(name.size() + 2);
  *out++ = '"';
  std::memcpy(out, name.data(), name.size());
  out[name.size()] = '"';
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
  quoted(utf8);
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
