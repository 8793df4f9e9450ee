// Generated Mass 11 documents of four kinds, of any size, for measuring
// the decoder: the same kind, size and seed give the same bytes on every
// machine. Documents are produced in pieces through a sink, so a 1 GB file
// can be written without holding it in memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "m11_document.h"

namespace m11gen {

enum class Kind {
  prose,     // words and sentences, one ruler at the top
  escapes,   // attributes on and off, set characters, follow codes, literals
  commands,  // embedded commands, rulers every few records, character-set runs
  office,    // prose with the attributes, rulers and subdocuments of an office document
};

inline constexpr std::array<std::string_view, 4> kKindNames = {"prose", "escapes", "commands",
                                                               "office"};

inline std::string_view nameOf(Kind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

inline std::optional<Kind> kindFromName(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == name) return static_cast<Kind>(i);
  }
  return std::nullopt;
}

// What went into a document, for checking a decoder against it.
struct Stats {
  uint64_t bytes = 0;
  uint64_t textRecords = 0;
  uint64_t rulerRecords = 0;
  uint64_t textBodyBytes = 0;
  uint64_t paragraphs = 0;  // paragraph ends: stop requests of kParagraphEnd
};

// splitmix64: tiny, and defined bit for bit, unlike the distributions of
// <random>, whose results differ between standard libraries.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
  template <typename T, std::size_t N>
  const T &pick(const std::array<T, N> &items) {
    return items[below(N)];
  }

 private:
  uint64_t state_;
};

namespace detail {

using m11doc::bytes;

inline constexpr std::size_t kMaxBody = m11_format::kMaxBodySize;
inline constexpr std::size_t kChunkSize = 1 << 20;

// A paragraph ends with an escape whose follow code asks the host to stop;
// a viewer answers 1 there, so it reads one paragraph per VwStreamRead.
inline const std::string kParagraphEnd = bytes({133, 4, 'A'});

inline constexpr std::array<std::string_view, 24> kWords = {
    "the",     "report",  "of",     "committee", "and",      "a",      "document", "was",
    "printed", "on",      "system", "memo",      "draft",    "budget", "review",   "office",
    "meeting", "section", "page",   "figures",   "schedule", "for",    "with",     "quarter"};

inline void appendWords(Random &rng, std::string &body, std::size_t length) {
  while (body.size() < length) {
    body += rng.pick(kWords);
    body += rng.below(8) == 0 ? ". " : " ";
  }
}

// A ruler: two line-spacing digits at 2 and 3, then columns with margin,
// indent and tab letters at random places.
inline std::string ruler(Random &rng) {
  static constexpr std::array<std::string_view, 6> kSpacing = {"05", "10", "12", "15", "17", "20"};
  std::string text = "..";
  text += rng.pick(kSpacing);
  std::string columns(68, '.');
  columns[rng.below(4)] = 'L';
  columns[4 + rng.below(4)] = 'B';
  static constexpr std::array<char, 7> kTabLetters = {'T', 'W', '>', 'V', 'D', 'T', 'T'};
  for (std::size_t x = 10; x < 60; x += 4 + rng.below(5)) columns[x] = rng.pick(kTabLetters);
  columns[61] = '<';
  columns[62 + rng.below(6)] = rng.below(4) == 0 ? 'J' : 'R';
  return text + columns;
}

// Escape sequences of every lead byte, each as it stands in running text.
inline void appendEscape(Random &rng, std::string &body) {
  switch (rng.below(12)) {
    case 0: body += bytes({133, 1}) + std::string(rng.pick(kWords)) + bytes({131}); break;
    case 1: body += bytes({133, 2}) + std::string(rng.pick(kWords)) + bytes({139}); break;
    case 2: body += bytes({133, 9}) + std::string(rng.pick(kWords)) + bytes({131}); break;
    case 3: body += bytes({129, 64, 'a' + static_cast<int>(rng.below(26))}); break;
    case 4: body += bytes({129, 128, 'a' + static_cast<int>(rng.below(26))}); break;
    case 5: body += bytes({137, 0, 129, 'A' + static_cast<int>(rng.below(26))}); break;
    case 6: body += bytes({133, 4, rng.below(2) == 0 ? '#' : '"'}); break;
    case 7: body += bytes({133, 4, rng.pick(std::array<int, 5>{'*', '-', 'B', 'T', '~'})}); break;
    case 8: body += bytes({133, 52, 128 + static_cast<int>(rng.below(128))}); break;
    case 9: body += bytes({133, 255, 'x'}); break;
    case 10: body += bytes({rng.below(2) == 0 ? 3 : 4}); break;
    default: body += bytes({141, 0, 16}) + std::string(rng.pick(kWords)) + bytes({139}); break;
  }
}

inline std::string escapeBody(Random &rng) {
  const std::size_t length = 80 + rng.below(400);
  std::string body;
  while (body.size() < length) {
    body += rng.pick(kWords);
    body += ' ';
    appendEscape(rng, body);
  }
  return body;
}

// A run of characters from one character set, begun by an attribute byte
// that selects the set and ended by the end-of-attributes byte.
inline std::string characterSetRun(Random &rng) {
  static constexpr std::array<int, 3> kSelectors = {64, 48, 128};
  std::string run = bytes({133, rng.pick(kSelectors)});
  const unsigned n = 4 + rng.below(12);
  for (unsigned i = 0; i < n; ++i) run.push_back(static_cast<char>(33 + rng.below(93)));
  return run + bytes({131});
}

inline std::string command(Random &rng) {
  static constexpr std::array<std::string_view, 12> kCommands = {
      "<PItch=12>", "<Font=3>",  "<LS=2>",   "<Columns=2>", "<DAte=1>", "<Page=5>",
      "<Bh=1>",     "<EH=1>",    "<BC=1>",   "<EC=1>",      "<XQ=7>",   "<Orientation=1>"};
  return std::string(rng.pick(kCommands));
}

inline std::string commandBody(Random &rng) {
  const std::size_t length = 60 + rng.below(300);
  std::string body;
  while (body.size() < length) {
    switch (rng.below(3)) {
      case 0: body += command(rng); break;
      case 1: body += characterSetRun(rng); break;
      default: appendWords(rng, body, body.size() + 20); break;
    }
  }
  return body;
}

// An office document: mostly prose, with what its writer puts in it.
// Per text record (about 60 to 660 bytes of words):
//   - after every 20 to 80 bytes of words, one of eight marks in equal
//     shares: a bold word (lead byte 133 or 141), underlined words, a bold
//     underlined word, an italic word (its follow code on and off), a tab,
//     a soft hyphen or a space byte;
//   - in one record of 8, a run of a character set (symbols, box pieces or
//     accented letters);
//   - in one record of 10, a layout command (pitch, font, line spacing,
//     columns);
//   - in one record of 40, a header or footer (<Bh=1>...<EH=1> or
//     <BF=2>...<EF=2>), and in one of 25 a footnote (follow codes F and E
//     around a few words).
// A ruler record comes before one text record in 8, and half the records
// end a paragraph (see generate).
inline void appendOfficeMarkup(Random &rng, std::string &body) {
  const auto word = [&rng] { return std::string(rng.pick(kWords)); };
  switch (rng.below(8)) {
    case 0: body += bytes({133, 1}) + word() + bytes({131}); break;
    case 1: body += bytes({133, 2}) + word() + " " + word() + bytes({131}); break;
    case 2: body += bytes({133, 3}) + word() + bytes({139}); break;
    case 3: body += bytes({133, 4, '"'}) + word() + bytes({133, 4, '"'}); break;
    case 4: body += bytes({133, 4, 'T'}); break;
    case 5: body += bytes({133, 4, '-'}); break;
    case 6: body += bytes({4}); break;
    default: body += bytes({141, 0, 1}) + word() + bytes({131}); break;
  }
}

inline std::string officeBody(Random &rng) {
  static constexpr std::array<std::string_view, 4> kLayout = {"<PItch=12>", "<Font=3>", "<LS=2>",
                                                              "<Columns=1>"};
  const std::size_t length = 60 + rng.below(600);
  std::string body;
  if (rng.below(40) == 0) {
    const bool header = rng.below(2) == 0;
    body += header ? "<Bh=1>" : "<BF=2>";
    appendWords(rng, body, body.size() + 30);
    body += header ? "<EH=1>" : "<EF=2>";
  }
  if (rng.below(10) == 0) body += rng.pick(kLayout);
  while (body.size() < length) {
    appendWords(rng, body, body.size() + 20 + rng.below(60));
    appendOfficeMarkup(rng, body);
  }
  if (rng.below(8) == 0) body += characterSetRun(rng);
  if (rng.below(25) == 0) {
    body += bytes({133, 4, 'F'});
    appendWords(rng, body, body.size() + 40);
    body += bytes({133, 4, 'E'});
  }
  return body;
}

inline std::string proseBody(Random &rng) {
  std::string body;
  appendWords(rng, body, 60 + rng.below(600));
  return body;
}

// Records go into a Document of about a megabyte at a time, whose bytes then
// go to the sink. Each Document's records start at its own offset 500, an
// even offset, so a pad byte ahead of them keeps the records of a later
// chunk on even file offsets when the file so far has an odd length.
template <typename Sink>
class ChunkedWriter {
 public:
  explicit ChunkedWriter(Sink &sink) : sink_(sink) {}

  void record(uint8_t type, const std::string &body, Stats &stats) {
    if (chunk_.size() >= kChunkSize) flush();
    chunk_.record(type, body.size() <= kMaxBody ? body : body.substr(0, kMaxBody));
    if (type == m11_format::kRulerRecordType) {
      ++stats.rulerRecords;
    } else {
      ++stats.textRecords;
      stats.textBodyBytes += std::min(body.size(), kMaxBody);
    }
  }

  // Bytes written so far, counting those still held in the current chunk.
  uint64_t size() const { return written_ + pendingPad() + chunk_.size() - skipped(); }

  void flush() {
    if (chunk_.size() == skipped()) return;
    if (pendingPad() != 0) emit(std::string_view("\0", 1));
    const auto &b = chunk_.bytes();
    emit(std::string_view(reinterpret_cast<const char *>(b.data()) + skipped(), b.size() - skipped()));
    chunk_ = m11doc::Document(kMarginDigits);
    first_ = false;
  }

 private:
  static constexpr std::string_view kMarginDigits = "10";

  // Later chunks leave out their own header.
  std::size_t skipped() const { return first_ ? 0 : m11doc::kHeaderSize; }
  uint64_t pendingPad() const {
    return !first_ && written_ % 2 != 0 && chunk_.size() > skipped() ? 1 : 0;
  }
  void emit(std::string_view piece) {
    sink_(reinterpret_cast<const uint8_t *>(piece.data()), piece.size());
    written_ += piece.size();
  }

  Sink &sink_;
  m11doc::Document chunk_{kMarginDigits};
  uint64_t written_ = 0;
  bool first_ = true;
};

}  // namespace detail

// Writes a document of `kind` of at least `size` bytes (it ends with the
// first record that reaches the size, and a last paragraph end where that
// record has none) to sink(const uint8_t *, size_t).
template <typename Sink>
Stats generate(Kind kind, uint64_t size, uint64_t seed, Sink &&sink) {
  Random rng(seed * 3 + static_cast<uint64_t>(kind));
  Stats stats;
  detail::ChunkedWriter writer(sink);
  writer.record(m11_format::kRulerRecordType, detail::ruler(rng), stats);
  bool paragraphEnded = true;
  while (writer.size() < size) {
    if ((kind == Kind::commands && rng.below(3) == 0) || (kind == Kind::office && rng.below(8) == 0)) {
      writer.record(m11_format::kRulerRecordType, detail::ruler(rng), stats);
    }
    std::string body;
    switch (kind) {
      case Kind::prose: body = detail::proseBody(rng); break;
      case Kind::escapes: body = detail::escapeBody(rng); break;
      case Kind::commands: body = detail::commandBody(rng); break;
      case Kind::office: body = detail::officeBody(rng); break;
    }
    paragraphEnded = rng.below(kind == Kind::office ? 2 : 3) == 0;
    if (paragraphEnded) {
      body += detail::kParagraphEnd;
      ++stats.paragraphs;
    }
    writer.record(m11_format::kTextRecordType, body, stats);
  }
  // A whole document ends with a paragraph end and leaves no subdocument
  // open; the commands kind opens headers and comments at random, and
  // "<EC=1>" closes whatever is open.
  const bool mayLeaveOpen = kind == Kind::commands;
  if (!paragraphEnded || mayLeaveOpen) {
    writer.record(m11_format::kTextRecordType,
                  std::string(mayLeaveOpen ? "<EC=1>" : "") + detail::kParagraphEnd, stats);
    ++stats.paragraphs;
  }
  writer.flush();
  stats.bytes = writer.size();
  return stats;
}

// The whole document in memory.
inline std::vector<uint8_t> generateInMemory(Kind kind, uint64_t size, uint64_t seed,
                                             Stats *stats = nullptr) {
  std::vector<uint8_t> out;
  out.reserve(size + 2048);
  auto append = [&out](const uint8_t *data, std::size_t n) { out.insert(out.end(), data, data + n); };
  const Stats s = generate(kind, size, seed, append);
  if (stats != nullptr) *stats = s;
  return out;
}

}  // namespace m11gen
