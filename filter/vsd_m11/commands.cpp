// Embedded commands: '<' name '=' value '>' inside running text.
#include <array>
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

// Keyword positions grouped by first letter, list order kept within each
// group: a name is only compared with the keywords that begin as it does
// (callgrind: 43% fewer instructions on commands than a scan of the whole
// list, 2% on office).
struct KeywordsByFirstByte {
  std::array<uint8_t, fmt::kKeywordCount> positions;
  std::array<uint8_t, 257> groupStart;  // group of byte c: [groupStart[c], groupStart[c + 1])
};

constexpr KeywordsByFirstByte groupKeywords(const KeywordTable &keywords) {
  KeywordsByFirstByte index{};
  for (const Keyword &keyword : keywords) {
    ++index.groupStart[static_cast<unsigned char>(keyword.upper[0]) + 1];
  }
  for (unsigned c = 1; c < index.groupStart.size(); ++c) {
    index.groupStart[c] = static_cast<uint8_t>(index.groupStart[c] + index.groupStart[c - 1]);
  }
  std::array<uint8_t, 256> filled{};
  for (unsigned position = 0; position < fmt::kKeywordCount; ++position) {
    const auto c = static_cast<unsigned char>(keywords[position].upper[0]);
    index.positions[index.groupStart[c] + filled[c]++] = static_cast<uint8_t>(position);
  }
  return index;
}

constexpr KeywordsByFirstByte kKeywordGroups = groupKeywords(kKeywords);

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
// keyword that can shares the name's first byte.
std::optional<uint8_t> findKeyword(Bytes name) {
  const uint8_t first = name[0];
  const unsigned end = kKeywordGroups.groupStart[first + 1u];
  for (unsigned i = kKeywordGroups.groupStart[first]; i < end; ++i) {
    const uint8_t position = kKeywordGroups.positions[i];
    if (spells(name, kKeywords[position])) return position;
  }
  return std::nullopt;
}

}  // namespace

// The command scan.
//
// `rest` begins just past the '<'. A command stands there when a '>'
// follows within the next 40 bytes of the same body and at least one '='
// lies between them. Its bytes of '0' and above are compacted into
// commandBuf as the scan goes: the name is what comes before the last '='
// (the '=' itself is '0' or above, so it is kept and begins the value). An
// empty name is no command. The command's text goes to the host byte for
// byte as it stands in the body, brackets included.
std::size_t scanCommand(FilterProc &p, Bytes rest) {
  const Bytes reach = rest.first(rest.size() < fmt::kMaxCommandReach ? rest.size()
                                                                     : fmt::kMaxCommandReach);
  uint8_t *const kept = p.decoder.commandBuf;
  std::size_t keptCount = 0;  // at most 40: a '>' found leaves at most 39 before it
  std::size_t nameLength = 0;
  bool sawEquals = false;
  std::size_t close = 0;
  for (;; ++close) {
    if (close == reach.size()) return 0;
    const uint8_t b = reach[close];
    if (b == fmt::kCommandClose) break;
    if (b < fmt::kFirstCommandByte) continue;
    if (b == fmt::kCommandEquals) {
      sawEquals = true;
      nameLength = keptCount;
    }
    kept[keptCount++] = b;
  }
  if (!sawEquals || nameLength == 0) return 0;

  const Bytes command(kept, keptCount);
  const Bytes value = command.subspan(nameLength + 1);  // after the last '='
  int32_t cls = VW_CLASS_UNKNOWN_COMMAND;
  if (const auto position = findKeyword(command.first(nameLength))) {
    carryOut(p, *position, value);
    cls = VW_CLASS_COMMAND;
  }
  vs_m11::emitCharClass(p, fmt::kCommandOpen, cls);
  for (std::size_t i = 0; i <= close; ++i) vs_m11::emitCharClass(p, reach[i], cls);
  return close + 1;
}

}  // namespace vsd_m11
