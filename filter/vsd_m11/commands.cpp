// Embedded commands: '<' name '=' value '>' inside running text.
#include <array>

#include "decoder.h"
#include "m11_init.h"
#include "vs_m11/output_routines.h"

namespace vsd_m11 {
namespace {

constexpr unsigned kMaxCommandReach = 40;  // the '>' may stand at most 40 bytes after the '<'
constexpr uint8_t kFirstKeptByte = '0';    // bytes below '0' are dropped when compacting
constexpr unsigned kMaxKeywordLength = 11;
constexpr int32_t kClassKnownCommand = 7;
constexpr int32_t kClassUnknownCommand = 1;

// Positions of the subdocument keywords in the keyword list.
enum KeywordPosition : int {
  kBeginHeader = 12,     // Bh
  kEndHeader = 13,       // EH
  kBeginFooter = 14,     // BF
  kEndFooter = 15,       // EF
  kBeginComment = 20,    // BC
  kEndComment = 21,      // EC
};

// One keyword of the list, upper-cased, with how much of it a name must
// spell: up to and including its first lowercase letter, or all of it.
struct Keyword {
  char upper[kMaxKeywordLength];
  uint8_t requiredLength;
  uint8_t fullLength;
};

// The keyword list indexed once, at compile time, from the very text that
// M11Init stores, so that a command lookup does not parse the list again.
constexpr std::array<Keyword, kKeywordCount> indexKeywords(const char *list) {
  std::array<Keyword, kKeywordCount> keywords{};
  unsigned at = 0;
  for (Keyword &keyword : keywords) {
    uint8_t length = 0;
    for (; list[at] != ' '; ++at, ++length) {
      const auto c = static_cast<unsigned char>(list[at]);
      if (c > 96 && keyword.requiredLength == 0) keyword.requiredLength = length + 1;
      keyword.upper[length] = static_cast<char>(c > 96 ? c - 32 : c);
    }
    ++at;  // the space after the keyword
    keyword.fullLength = length;
    if (keyword.requiredLength == 0) keyword.requiredLength = length;
  }
  return keywords;
}

constexpr std::array<Keyword, kKeywordCount> kKeywords = indexKeywords(M11_KEYWORD_LIST);
static_assert(M11_KEYWORD_LIST[sizeof(M11_KEYWORD_LIST) - 2] == ' ', "the list ends with a space");
static_assert(kKeywords[12].upper[0] == 'B' && kKeywords[12].upper[1] == 'H' &&
              kKeywords[12].requiredLength == 2 && kKeywords[2].requiredLength == 3 &&
              kKeywords[104].fullLength == 4, "Bh, PItch and T20s indexed as written");

// Keyword positions grouped by first letter, list order kept within each
// group: a name is only compared with the keywords that begin as it does.
struct KeywordsByFirstByte {
  std::array<uint8_t, kKeywordCount> positions;
  std::array<uint8_t, 257> groupStart;  // group of byte c: [groupStart[c], groupStart[c + 1])
};

constexpr KeywordsByFirstByte groupKeywords(const std::array<Keyword, kKeywordCount> &keywords) {
  KeywordsByFirstByte index{};
  for (const Keyword &keyword : keywords) {
    ++index.groupStart[static_cast<unsigned char>(keyword.upper[0]) + 1];
  }
  for (unsigned c = 1; c < index.groupStart.size(); ++c) {
    index.groupStart[c] = static_cast<uint8_t>(index.groupStart[c] + index.groupStart[c - 1]);
  }
  std::array<uint8_t, 256> filled{};
  for (unsigned position = 0; position < kKeywordCount; ++position) {
    const auto c = static_cast<unsigned char>(keywords[position].upper[0]);
    index.positions[index.groupStart[c] + filled[c]++] = static_cast<uint8_t>(position);
  }
  return index;
}

constexpr KeywordsByFirstByte kKeywordGroups = groupKeywords(kKeywords);

bool matches(const Keyword &keyword, const uint8_t *name, uint16_t nameLength) {
  if (keyword.requiredLength > nameLength || nameLength > keyword.fullLength) return false;
  for (unsigned i = 0; i < keyword.requiredLength; ++i) {
    if (name[i] != static_cast<uint8_t>(keyword.upper[i])) return false;
  }
  return true;
}

// The first '1' or '2' of the value (or only '1'), which begins at
// commandBuf[3] for the two-letter subdocument keywords; 0 when there is
// none before the NUL.
uint8_t findDigit(const FilterProc &p, bool oneOnly) {
  for (unsigned i = 3; i < kCommandBufSize && p.commandBuf[i] != 0; ++i) {
    const uint8_t c = p.commandBuf[i];
    if (c == '1' || (!oneOnly && c == '2')) return c;
  }
  return 0;
}

// Header (kind 1) or footer (kind 2): '1' gives variant 3, '2' variant 1;
// without either digit the variant stays as it was.
void openHeaderOrFooter(FilterProc &p, uint16_t kind) {
  const uint8_t digit = findDigit(p, false);
  if (digit == '1') p.subdocVariant = 3;
  if (digit == '2') p.subdocVariant = 1;
  openSubdocument(p, kind);
}

void subdocumentAction(FilterProc &p, int position) {
  switch (position) {
    case kBeginHeader: openHeaderOrFooter(p, 1); break;
    case kBeginFooter: openHeaderOrFooter(p, 2); break;
    case kBeginComment:
      if (findDigit(p, true) != 0) {
        p.subdocVariant = 0;
        openSubdocument(p, 4);
      }
      break;
    case kEndHeader:
    case kEndFooter:
    case kEndComment:
      if (findDigit(p, false) != 0) closeSubdocument(p);
      break;
    default: break;
  }
}

}  // namespace

// The first keyword in list order that the name matches decides; no two
// keywords can match the same name, and every keyword that can shares the
// name's first byte.
int32_t CompareCommands(uint16_t nameLength, FilterProc &p) {
  const uint8_t first = p.commandBuf[0];
  const unsigned end = kKeywordGroups.groupStart[first + 1u];
  for (unsigned i = kKeywordGroups.groupStart[first]; i < end; ++i) {
    const uint8_t position = kKeywordGroups.positions[i];
    if (!matches(kKeywords[position], p.commandBuf, nameLength)) continue;
    subdocumentAction(p, position);
    return 0;
  }
  return 1;
}

// The command scan.
//
// s is the index of the '<'. A command stands there when a '>' follows
// within the next 40 bytes of the same body and at least one '=' lies
// between them. Its bytes of '0' and above are compacted into commandBuf
// as the scan goes: the name is what comes before the last '=' (the '='
// itself is '0' or above, so it is kept and begins the value). An empty
// name is no command. The command's text goes to the host byte for byte
// as it stands in the body, brackets included.
bool scanCommand(FilterProc &p, BodyCursor &cursor) {
  const unsigned s = cursor.index - 1u;
  const unsigned last = s + kMaxCommandReach < cursor.length ? s + kMaxCommandReach
                                                             : cursor.length - 1u;
  const uint8_t *body = cursor.body;
  unsigned close = 0;
  unsigned kept = 0;  // bytes in commandBuf; at most 39, as at most 39 lie between the brackets
  bool sawEquals = false;
  uint16_t nameLength = 0;
  for (unsigned i = s + 1; i <= last; ++i) {
    const uint8_t b = body[i];
    if (b == '>') {
      close = i;
      break;
    }
    if (i == s + kMaxCommandReach) break;  // only a '>' may stand this far out
    if (b < kFirstKeptByte) continue;
    if (b == '=') {
      sawEquals = true;
      nameLength = static_cast<uint16_t>(kept);
    }
    p.commandBuf[kept++] = b;
  }
  if (close == 0 || !sawEquals || nameLength == 0) return false;
  p.commandBuf[kept] = 0;

  const int32_t cls = CompareCommands(nameLength, p) == 0 ? kClassKnownCommand
                                                          : kClassUnknownCommand;
  for (unsigned i = s; i <= close; ++i) vs_m11::emitCharClass(p, body[i], cls);
  cursor.index = static_cast<uint16_t>(close + 1);
  return true;
}

}  // namespace vsd_m11
