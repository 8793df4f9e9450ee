// The JSON line writer puts keys in itself and hands strings to RapidJSON's
// writer with its SSE2 scan for escapes: each line must come out as the
// plain writer puts it, whatever bytes a string holds and wherever they
// fall among the 16-byte blocks the scan takes whole.
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "json_line_writer.h"

namespace m11view {
namespace {

std::string lineOf(std::string_view text) {
  std::string out;
  JsonLineWriter w(out);
  w.beginRecord();
  w.member("k", text);
  w.member("second", text);
  w.endRecord();
  return out;
}

std::string rapidJsonLineOf(std::string_view text) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  for (const char *key : {"k", "second"}) {
    writer.Key(key);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

TEST(JsonLineWriter, EveryAsciiByteIsWrittenAsRapidJsonWritesIt) {
  for (int b = 0; b < 0x80; ++b) {
    for (size_t at : {0u, 3u, 7u, 8u, 12u, 15u, 16u, 17u, 31u, 32u}) {
      std::string text = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
      text.insert(at, 1, static_cast<char>(b));
      EXPECT_EQ(lineOf(text), rapidJsonLineOf(text)) << "byte " << b << " at " << at;
    }
  }
}

TEST(JsonLineWriter, StringsOfEveryLengthAroundTheWordsAreWrittenAsRapidJsonWritesThem) {
  const std::string pieces[] = {"a", "\"", "\\", "\t", "\x01", "\xC3\xA9", "\xE2\x94\x80", " "};
  std::string text;
  for (size_t n = 0; n < 40; ++n) {
    EXPECT_EQ(lineOf(text), rapidJsonLineOf(text)) << "length " << text.size();
    text += pieces[(n * 5) % std::size(pieces)];
  }
}

}  // namespace
}  // namespace m11view
