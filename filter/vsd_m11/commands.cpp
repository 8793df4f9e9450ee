// Embedded commands: '<' name '=' value '>' inside running text.
#include <array>
#include <cstring>
#include <optional>

#include "decoder.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {
namespace {

namespace fmt = m11_format;

// One keyword of the list, upper-cased, with how much of it a name must
// spell: up to and including its first lowercase letter, or all of it.
struct Keyword {
  char upper[fmt::kMaxKeywordLength];
  uint8_t requiredLength;
  uint8_t fullLength;
};

using KeywordTable = std::array<Keyword, fmt::kKeywordCount>;

constexpr bool isLower(unsigned char c) { return c > 96; }

// The keyword list indexed once, at compile time, from the very text that
// M11Init stores, so that a command lookup does not parse the list again.
constexpr KeywordTable indexKeywords(const char *list) {
  KeywordTable keywords{};
  unsigned at = 0;
  for (Keyword &keyword : keywords) {
    uint8_t length = 0;
    for (; list[at] != ' '; ++at, ++length) {
      const auto c = static_cast<unsigned char>(list[at]);
      if (isLower(c) && keyword.requiredLength == 0) keyword.requiredLength = length + 1;
      keyword.upper[length] = static_cast<char>(isLower(c) ? c - 32 : c);
    }
    ++at;  // the space after the keyword
    keyword.fullLength = length;
    if (keyword.requiredLength == 0) keyword.requiredLength = length;
  }
  return keywords;
}

constexpr KeywordTable kKeywords = indexKeywords(fmt::kKeywordList);
static_assert(fmt::kKeywordList[sizeof(fmt::kKeywordList) - 2] == ' ',
              "the list ends with a space");
static_assert(fmt::keywordAt(fmt::kBeginHeader) == "Bh" &&
              fmt::keywordAt(fmt::kEndComment) == "EC" &&
              fmt::keywordAt(fmt::kKeywordCount - 1) == "T20s",
              "the keyword positions as named");
static_assert(kKeywords[fmt::kBeginHeader].upper[0] == 'B' &&
              kKeywords[fmt::kBeginHeader].upper[1] == 'H' &&
              kKeywords[fmt::kBeginHeader].requiredLength == 2 &&
              kKeywords[2].requiredLength == 3 && kKeywords[104].fullLength == 4,
              "Bh, PItch and T20s indexed as written");

// Keyword positions grouped by their first two letters, list order kept
// within each group: a name is only compared with the keywords that begin
// as it does, seldom more than one (callgrind, 4 MB: 5% fewer instructions
// on commands, 0.1% on office, than groups by the first letter alone, which
// hold some 5 keywords each; those took 43% fewer on commands than a scan
// of the whole list).
//
// Every keyword spells at least two characters, the first a capital and
// the second a capital or a digit, so the pairs from "A0" to "ZZ" cover
// them all and a name whose first two bytes fall outside spells none.
inline constexpr uint8_t kLowestFirstByte = 'A';
inline constexpr unsigned kFirstByteCount = 'Z' - 'A' + 1;
inline constexpr uint8_t kLowestSecondByte = '0';
inline constexpr unsigned kSecondByteCount = 'Z' - '0' + 1;
inline constexpr unsigned kPairCount = kFirstByteCount * kSecondByteCount;

// The group of a name beginning with bytes `first` and `second`, or
// kPairCount when no keyword begins so.
constexpr unsigned pairOf(uint8_t first, uint8_t second) {
  const unsigned row = static_cast<unsigned>(first - kLowestFirstByte);
  const unsigned column = static_cast<unsigned>(second - kLowestSecondByte);
  if (row >= kFirstByteCount || column >= kSecondByteCount) return kPairCount;
  return row * kSecondByteCount + column;
}

struct KeywordsByLeadingPair {
  std::array<uint8_t, fmt::kKeywordCount> positions;
  // group of pair i: [groupStart[i], groupStart[i + 1]); the one past the
  // last pair, kPairCount, is empty
  std::array<uint8_t, kPairCount + 2> groupStart;
};

constexpr unsigned pairOf(const Keyword &keyword) {
  return pairOf(static_cast<uint8_t>(keyword.upper[0]), static_cast<uint8_t>(keyword.upper[1]));
}

constexpr KeywordsByLeadingPair groupKeywords(const KeywordTable &keywords) {
  KeywordsByLeadingPair index{};
  for (const Keyword &keyword : keywords) ++index.groupStart[pairOf(keyword) + 1];
  for (unsigned i = 1; i < index.groupStart.size(); ++i) {
    index.groupStart[i] = static_cast<uint8_t>(index.groupStart[i] + index.groupStart[i - 1]);
  }
  std::array<uint8_t, kPairCount> filled{};
  for (unsigned position = 0; position < fmt::kKeywordCount; ++position) {
    const unsigned pair = pairOf(keywords[position]);
    index.positions[index.groupStart[pair] + filled[pair]++] = static_cast<uint8_t>(position);
  }
  return index;
}

constexpr bool everyKeywordHasALeadingPair(const KeywordTable &keywords) {
  for (const Keyword &keyword : keywords) {
    if (keyword.requiredLength < 2 || pairOf(keyword) == kPairCount) return false;
  }
  return true;
}
static_assert(everyKeywordHasALeadingPair(kKeywords),
              "every keyword spells a capital and then a capital or a digit");

constexpr KeywordsByLeadingPair kKeywordGroups = groupKeywords(kKeywords);

bool spells(Bytes name, const Keyword &keyword) {
  if (keyword.requiredLength > name.size() || name.size() > keyword.fullLength) return false;
  for (unsigned i = 0; i < keyword.requiredLength; ++i) {
    if (name[i] != static_cast<uint8_t>(keyword.upper[i])) return false;
  }
  return true;
}

// The first '1' or '2' of the value (or only '1'); 0 when there is none.
uint8_t findNumberDigit(Bytes value, bool firstOnly) {
  for (const uint8_t c : value) {
    if (c == fmt::kFirstNumberDigit || (!firstOnly && c == fmt::kSecondNumberDigit)) return c;
  }
  return 0;
}

// A header or footer: '1' numbers it 1, '2' numbers it 2; without either
// digit the number stays as it was.
void openHeaderOrFooter(FilterProc &p, uint16_t kind, Bytes value) {
  const uint8_t digit = findNumberDigit(value, false);
  if (digit == fmt::kFirstNumberDigit) p.decoder.subdocVariant = VW_NUMBER_1;
  if (digit == fmt::kSecondNumberDigit) p.decoder.subdocVariant = VW_NUMBER_2;
  openSubdocument(p, kind);
}

// What a keyword does: only the subdocument keywords do anything.
void carryOut(FilterProc &p, uint8_t position, Bytes value) {
  switch (position) {
    case fmt::kBeginHeader: openHeaderOrFooter(p, VW_SUBDOC_HEADER, value); break;
    case fmt::kBeginFooter: openHeaderOrFooter(p, VW_SUBDOC_FOOTER, value); break;
    case fmt::kBeginComment:
      if (findNumberDigit(value, true) != 0) {
        p.decoder.subdocVariant = VW_NUMBER_NONE;
        openSubdocument(p, VW_SUBDOC_COMMENT);
      }
      break;
    case fmt::kEndHeader:
    case fmt::kEndFooter:
    case fmt::kEndComment:
      if (findNumberDigit(value, false) != 0) closeSubdocument(p);
      break;
    default: break;
  }
}

// The position in the keyword list of the keyword that `name` spells, or
// nothing when it spells none. The first keyword in list order that the
// name spells decides; no two keywords can match the same name, and every
// keyword that can shares the name's first two bytes.
std::optional<uint8_t> findKeyword(Bytes name) {
  if (name.size() < 2) return std::nullopt;
  const unsigned pair = pairOf(name[0], name[1]);
  const unsigned end = kKeywordGroups.groupStart[pair + 1];
  for (unsigned i = kKeywordGroups.groupStart[pair]; i < end; ++i) {
    const uint8_t position = kKeywordGroups.positions[i];
    if (spells(name, kKeywords[position])) return position;
  }
  return std::nullopt;
}

bool countsInCommand(uint8_t b) { return b >= fmt::kFirstCommandByte; }

// The bytes of '0' and above of `raw`: `raw` itself when it holds no
// other, else those bytes copied into `buffer` (of at least raw.size()).
Bytes keptBytes(Bytes raw, uint8_t *buffer) {
  std::size_t i = 0;
  while (i < raw.size() && countsInCommand(raw[i])) ++i;
  if (i == raw.size()) return raw;
  std::size_t kept = 0;
  for (const uint8_t b : raw) {
    if (countsInCommand(b)) buffer[kept++] = b;
  }
  return Bytes(buffer, kept);
}

// The number of bytes before the last '=' of `inner`, or nothing without
// one. Values are short: the search starts from the end.
std::optional<std::size_t> lastEquals(Bytes inner) {
  for (std::size_t i = inner.size(); i > 0; --i) {
    if (inner[i - 1] == fmt::kCommandEquals) return i - 1;
  }
  return std::nullopt;
}

}  // namespace

// The command scan.
//
// `rest` begins just past the '<'. A command stands there when a '>'
// follows within the next 40 bytes of the same body and at least one '='
// lies between them. Only its bytes of '0' and above count: the name is
// what of them comes before the last '=', and an empty name is no command.
// The command's text goes to the host byte for byte as it stands in the
// body, brackets included.
//
// The bytes below '0' are left out of the name only: the value is only
// ever searched for a digit, which none of them is, and '=' is not one of
// them either, so the last '=' is the same with or without them. Names
// seldom hold such bytes, and one that does not is read where it stands.
std::size_t scanCommand(FilterProc &p, Bytes rest) {
  if (rest.empty()) return 0;  // after a '<' that ends the body: no byte to search
  const Bytes reach = rest.first(rest.size() < fmt::kMaxCommandReach ? rest.size()
                                                                     : fmt::kMaxCommandReach);
  const auto *const closeAt =
      static_cast<const uint8_t *>(std::memchr(reach.data(), fmt::kCommandClose, reach.size()));
  if (closeAt == nullptr) return 0;
  const Bytes inner = reach.first(static_cast<std::size_t>(closeAt - reach.data()));
  const std::optional<std::size_t> nameEnd = lastEquals(inner);
  if (!nameEnd) return 0;
  const Bytes name = keptBytes(inner.first(*nameEnd), p.decoder.commandBuf);
  if (name.empty()) return 0;

  const Bytes value = inner.subspan(*nameEnd + 1);
  int32_t cls = VW_CLASS_UNKNOWN_COMMAND;
  if (const auto position = findKeyword(name)) {
    carryOut(p, *position, value);
    cls = VW_CLASS_COMMAND;
  }
  vs_m11::emitCharClass(p, fmt::kCommandOpen, cls);
  for (std::size_t i = 0; i <= inner.size(); ++i) vs_m11::emitCharClass(p, reach[i], cls);
  return inner.size() + 1;
}

}  // namespace vsd_m11
