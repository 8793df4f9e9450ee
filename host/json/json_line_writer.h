// One JSON Lines record after the other, written with RapidJSON's streaming
// writer into a buffer of its own and appended to the output whole when it
// is complete. Every string goes through the checks of json_text.h; keys
// are the format's own ASCII names.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace m11view {

class JsonLineWriter {
 public:
  explicit JsonLineWriter(std::string &out) : out_(out), writer_(record_) {}

  // A record is one object on one line.
  void beginRecord();
  // Appends the record and its newline to the output.
  void endRecord();
  // Bytes of the record so far.
  size_t recordSize() const { return record_.GetSize(); }

  // `name`: one of the format's own names, which need no escape.
  void key(std::string_view name);
  void string(std::string_view utf8);
  void character(char32_t c);
  void number(int64_t value) { writer_.Int64(value); }
  void count(uint64_t value) { writer_.Uint64(value); }
  void boolean(bool value) { writer_.Bool(value); }
  void null() { writer_.Null(); }
  void beginObject() { writer_.StartObject(); }
  void endObject() { writer_.EndObject(); }
  void beginArray() { writer_.StartArray(); }
  void endArray() { writer_.EndArray(); }

  // `name` followed by its value, for the many members that are one value.
  void member(std::string_view name, std::string_view utf8) {
    key(name);
    string(utf8);
  }
  void member(std::string_view name, int64_t value) {
    key(name);
    number(value);
  }
  void memberCount(std::string_view name, uint64_t value) {
    key(name);
    count(value);
  }
  void memberBool(std::string_view name, bool value) {
    key(name);
    boolean(value);
  }

 private:
  // Keys longer than this (none of the format's) go through the writer's Key.
  static constexpr size_t kLongestKey = 30;
  // Rewrites the end of the record from `from` on with the line
  // separators there escaped.
  void escapeLineSeparatorsFrom(size_t from);

  std::string &out_;
  // RapidJSON's own buffer: its writes are inline, which matters at a few
  // hundred bytes per paragraph.
  rapidjson::StringBuffer record_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_;
  std::string repaired_;  // a string that was not UTF-8, after repair
  std::string tail_;      // scratch for escaping line separators
};

}  // namespace m11view
