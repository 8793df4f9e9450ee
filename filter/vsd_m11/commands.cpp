// Embedded commands: '<' name '=' value '>' inside running text.
#include <cstring>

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
  unsigned requiredLength;
  unsigned fullLength;
};

// Reads the keyword at *cursor and moves past it and its space. False at
// the NUL that ends the list.
bool nextKeyword(const char *&cursor, Keyword &out) {
  if (*cursor == '\0') return false;
  unsigned length = 0;
  out.requiredLength = 0;
  for (; *cursor != ' ' && *cursor != '\0' && length < kMaxKeywordLength; ++cursor, ++length) {
    const auto c = static_cast<unsigned char>(*cursor);
    if (c > 96 && out.requiredLength == 0) out.requiredLength = length + 1;
    out.upper[length] = static_cast<char>(c > 96 ? c - 32 : c);
  }
  if (*cursor == ' ') ++cursor;
  out.fullLength = length;
  if (out.requiredLength == 0) out.requiredLength = length;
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

void openSubdocument(FilterProc &p, uint16_t kind) {
  p.subdocKind = kind;
  if (vs_m11::signalBreak(p, VW_BREAK_SUBDOC_OPEN) == 1) return;  // announced next call
  vs_m11::beginSubdocument(p, p.subdocKind, p.subdocVariant);
}

void closeSubdocument(FilterProc &p) {
  p.subdocVariant = 0;
  p.subdocKind = 0;
  vs_m11::signalBreak(p, VW_BREAK_SUBDOC_CLOSE);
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

int32_t CompareCommands(uint16_t nameLength, FilterProc &p) {
  const char *list = M11Init.keywords;
  Keyword keyword;
  for (int position = 0; nextKeyword(list, keyword); ++position) {
    const unsigned r = keyword.requiredLength;
    if (r > nameLength || nameLength > keyword.fullLength) continue;
    if (std::memcmp(p.commandBuf, keyword.upper, r) != 0) continue;
    subdocumentAction(p, position);
    return 0;
  }
  return 1;
}

// The command scan.
//
// s is the index of the '<'. A command stands there when a '>' follows
// within the next 40 bytes of the same body and at least one '=' lies
// between them. Its bytes of '0' and above are compacted into commandBuf:
// the name (everything before the last '='), then the value from that '='
// on. An empty name is no command. The command's text goes to the host
// byte for byte as it stands in the body, brackets included.
bool scanCommand(FilterProc &p, BodyCursor &cursor) {
  const unsigned s = cursor.index - 1u;
  const unsigned last = s + kMaxCommandReach < cursor.length ? s + kMaxCommandReach
                                                             : cursor.length - 1u;
  const uint8_t *body = cursor.body;
  unsigned close = 0;
  unsigned equals = 0;
  for (unsigned i = s + 1; i <= last; ++i) {
    if (body[i] == '>') {
      close = i;
      break;
    }
    if (body[i] == '=') equals = i;
  }
  if (close == 0 || equals == 0) return false;

  // At most 39 bytes lie between the brackets, so commandBuf's 40 bytes
  // always hold them and the NUL.
  unsigned n = 0;
  for (unsigned i = s + 1; i < equals; ++i) {
    if (body[i] >= kFirstKeptByte) p.commandBuf[n++] = body[i];
  }
  const auto nameLength = static_cast<uint16_t>(n);
  for (unsigned i = equals; i < close; ++i) {
    if (body[i] >= kFirstKeptByte) p.commandBuf[n++] = body[i];
  }
  p.commandBuf[n] = 0;
  if (nameLength == 0) return false;

  const int32_t cls = CompareCommands(nameLength, p) == 0 ? kClassKnownCommand
                                                          : kClassUnknownCommand;
  for (unsigned i = s; i <= close; ++i) vs_m11::emitCharClass(p, body[i], cls);
  cursor.index = static_cast<uint16_t>(close + 1);
  return true;
}

}  // namespace vsd_m11
