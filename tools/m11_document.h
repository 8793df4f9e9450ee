// Builds Mass 11 documents in memory: the header carrying the margin base,
// then records with their lengths and pad bytes laid out as a reader
// expects them. Used by the sample writer, the tests, the fuzz seeds and
// the benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// By its path from here: the targets that build documents add only tools/
// to their include path.
#include "../filter/format/m11_format.h"

namespace m11doc {

// The sizes a writer keeps to, by the format's names.
using m11_format::kHeaderSize;
using m11_format::kMaxBodySize;

class Document {
 public:
  // `marginDigits`: the two margin bytes of the header as they are to
  // stand, e.g. "10", "5 " (one digit and a space) or any two bytes.
  explicit Document(std::string_view marginDigits = "0 ") : bytes_(kHeaderSize, 0) {
    setMarginDigits(marginDigits);
  }

  // Replaces the two margin bytes of the header, as the constructor sets them.
  Document &setMarginDigits(std::string_view marginDigits) {
    for (std::size_t i = 0; i < m11_format::kMarginDigitCount && i < marginDigits.size(); ++i) {
      bytes_[m11_format::kMarginDigitsOffset + i] = static_cast<uint8_t>(marginDigits[i]);
    }
    return *this;
  }

  // A record of any type; a pad byte goes first where the record would
  // begin at an odd offset. `recordLength` overrides the length field (to
  // build damaged files); by default it is 1 + body size.
  Document &record(uint8_t type, std::string_view body, long recordLength = -1,
                   uint8_t padValue = 0) {
    if (bytes_.size() % 2 != 0) bytes_.push_back(padValue);
    const auto length = static_cast<uint32_t>(recordLength >= 0 ? recordLength : body.size() + 1);
    bytes_.push_back(static_cast<uint8_t>(length & 0xFF));
    bytes_.push_back(static_cast<uint8_t>((length >> 8) & 0xFF));
    bytes_.push_back(type);
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    return *this;
  }

  Document &text(std::string_view body) { return record(m11_format::kTextRecordType, body); }
  Document &ruler(std::string_view rulerText) {
    return record(m11_format::kRulerRecordType, rulerText);
  }

  // Raw bytes appended as they are (for truncated or odd files).
  Document &raw(std::string_view more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }

  const std::vector<uint8_t> &bytes() const { return bytes_; }
  std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// Escape sequences, spelled as bytes for use inside a text body.
inline std::string esc(uint8_t lead, uint8_t attribute) {
  return {static_cast<char>(lead), static_cast<char>(attribute)};
}
inline std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace m11doc
