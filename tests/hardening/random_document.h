// Random but reproducible Mass 11 documents: every seed gives the same bytes
// on every machine. They mix what the decoder has to get right together:
// plain text, control bytes, escape sequences of every lead byte with
// attribute bytes, follow codes and set characters, embedded commands that
// open and close subdocuments, stop requests, rulers (long, short and odd),
// records longer than the buffer, empty records and odd type bytes. Used by
// the hardening tests and by the fuzz seed generator.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "m11_document.h"

namespace m11hard {

class RandomDocument {
 public:
  struct Options {
    int maxRecords = 40;
    bool damaged = true;  // odd record lengths, odd type bytes, a truncated end
  };

  explicit RandomDocument(uint32_t seed) : rng_(seed) {}

  std::vector<uint8_t> make() { return make(Options{}); }

  std::vector<uint8_t> make(const Options &options) {
    m11doc::Document doc(pick({"0 ", "10", "5 ", "12", "05", " 5", "\xff\x01"}));
    const int records = 1 + below(options.maxRecords);
    for (int i = 0; i < records; ++i) {
      const int kind = below(100);
      if (kind < 18) {
        doc.ruler(ruler());
      } else if (options.damaged && kind < 21) {
        damagedRecord(doc);
      } else {
        // One draw after the other: argument order would differ by compiler.
        const uint8_t type =
            options.damaged && below(20) == 0 ? oddTextType() : m11_format::kTextRecordType;
        doc.record(type, textBody());
      }
    }
    std::vector<uint8_t> bytes = doc.bytes();
    if (options.damaged && below(4) == 0 && bytes.size() > m11_format::kHeaderSize) {
      bytes.resize(bytes.size() - static_cast<std::size_t>(below(6)));
    }
    return bytes;
  }

 private:
  std::mt19937 rng_;

  // Uniform enough for test data, and the same on every standard library
  // (the distributions of <random> are not).
  int below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  int pick(std::initializer_list<int> items) {
    return items.begin()[below(static_cast<int>(items.size()))];
  }
  const char *pick(std::initializer_list<const char *> items) {
    return items.begin()[below(static_cast<int>(items.size()))];
  }
  char byte(int v) { return static_cast<char>(v); }

  uint8_t oddTextType() { return static_cast<uint8_t>(pick({0, 1, 4, 6, 255})); }

  std::string ruler() {
    std::string text = "..";
    text += pick({"10", "15", "12", "17", "05", "20", " 5", "9x"});
    int columns = below(80);
    if (below(15) == 0) columns = 240 + below(80);  // longer than rulerText keeps
    if (below(12) == 0) return text.substr(0, static_cast<std::size_t>(below(4)));  // short
    static constexpr char kColumnChars[] = "LLBB<RJTTW>VDD..,,--__  SUx:$%(=&9";
    for (int i = 0; i < columns; ++i) text += kColumnChars[below(sizeof kColumnChars - 1)];
    return text;
  }

  void damagedRecord(m11doc::Document &doc) {
    switch (below(4)) {
      case 0: doc.record(m11_format::kTextRecordType, "", 0); break;  // length 0: no type, no body
      case 1: doc.record(m11_format::kTextRecordType, std::string(1100 + below(300), 'w')); break;
      case 2: doc.record(m11_format::kRulerRecordType, ""); break;  // empty ruler
      default: doc.record(m11_format::kTextRecordType, "\x81", 1); break;  // length says: no body
    }
  }

  std::string textBody() {
    std::string body;
    const int pieces = below(12);
    for (int i = 0; i < pieces; ++i) body += piece();
    if (body.size() > 1023) body.resize(1023);
    return body;
  }

  std::string piece() {
    switch (below(10)) {
      case 0: case 1: return word();
      case 2: return std::string(1, byte(pick({3, 4, 0, 126, 127, 130, 131, 139, 200})));
      case 3: case 4: return escape();
      case 5: return command();
      case 6: return m11doc::bytes({133, 4, pick({'A', ' '})});  // stop request
      case 7: return m11doc::bytes({133, 4, pick({'F', 'E', 'C', '"'})});
      case 8: return m11doc::bytes({pick({133, 141}), pick({64, 48, 128}), 'a', 'q', '<', 'x'});
      default: {
        std::string junk;
        for (int n = below(6); n > 0; --n) junk += byte(below(256));
        return junk;
      }
    }
  }

  std::string word() {
    std::string w;
    for (int n = 1 + below(9); n > 0; --n) w += byte('a' + below(26));
    return w + " ";
  }

  std::string escape() {
    const int lead = pick({129, 133, 137, 141});
    std::string seq(1, byte(lead));
    if (lead == 137 || lead == 141) seq += byte(below(256));  // skip byte
    const int attribute =
        pick({0, 1, 2, 8, 16, 11, 21, 48, 52, 64, 128, 129, 4, 4, 255, 254, 80, 192});
    seq += byte(attribute);
    if (attribute == 52) seq += byte(below(256));
    if (attribute == 255 || attribute == 254) seq += pick({"  x", "y", " "});
    if ((attribute & 4) != 0 && attribute != 52 && attribute < 254) {
      seq += byte(pick({3, 4, ' ', '"', '#', '*', '-', 'A', 'B', 'C', 'D', 'E', 'F', 'P', 'T',
                        '~', 'a', 0, 200}));
    }
    seq += byte(pick({'a', 'D', 'i', '!', '~', 31, 127, 200, '<'}));  // set character or text
    return seq;
  }

  std::string command() {
    return pick({"<BH=1>", "<Bh=2>", "<BF=1>", "<BF=2>", "<BC=1>", "<BC=2>", "<EH=1>", "<EF=2>",
                 "<EC=1>", "<EH=>", "<B H = 1>", "<Font=3>", "<FOnt=x>", "<Note=1>", "<BH=1=2>",
                 "<=1>", "<x", "<PITXX=1>", "<BH=000000000000000000000000000000000001>",
                 "<BH=0000000000000000000000000000000000001>", "<CI=1>", "<CIR=1>"});
  }
};

}  // namespace m11hard
