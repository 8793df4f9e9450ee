#include "json_statistics.h"

#include "utf8.h"

namespace m11view {
namespace {

bool isAsciiSpace(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

}  // namespace

// Byte by byte, so that it needs no decoding: a character is a byte that
// does not continue one, and U+00A0 is the pair C2 A0.
void StatisticsCounter::text(std::string_view utf8, uint16_t attributes) {
  uint64_t characters = 0, nonAscii = 0;
  for (size_t at = 0; at < utf8.size(); ++at) {
    const auto b = static_cast<unsigned char>(utf8[at]);
    if (isContinuation(b)) continue;
    ++characters;
    if (b >= 0x80) ++nonAscii;
    const bool space = isAsciiSpace(b) ||
                       (b == 0xC2 && at + 1 < utf8.size() && static_cast<unsigned char>(utf8[at + 1]) == 0xA0);
    if (space) {
      inWord_ = false;
    } else if (!inWord_) {
      inWord_ = true;
      ++counts_.words;
    }
  }
  counts_.characters += characters;
  counts_.nonAsciiCharacters += nonAscii;
  if ((attributes & kGraphicsFont) != 0) counts_.graphicsCharacters += characters;
}

void StatisticsCounter::special(Special kind) {
  switch (kind) {
    case Special::PageBreak: ++counts_.pageBreaks; [[fallthrough]];
    case Special::Tab:
    case Special::NonBreakingSpace: inWord_ = false; break;
    default: break;
  }
}

void StatisticsCounter::beginSubdocument(int32_t kind) {
  if (kind >= 1 && kind <= 4) ++counts_.subdocuments[static_cast<size_t>(kind - 1)];
  inWord_ = false;
}

void StatisticsCounter::endParagraph() {
  ++counts_.paragraphs;
  inWord_ = false;
}

}  // namespace m11view
