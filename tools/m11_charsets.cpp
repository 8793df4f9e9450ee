#include "m11_charsets.h"

#include <array>

#include "cp437.h"

namespace m11doc {
namespace {

namespace fmt = m11_format;

constexpr const fmt::CharTable &tableOf(CharSet set) {
  switch (set) {
    case fmt::kSelectSymbol: return fmt::kSymbolTable;
    case fmt::kSelectLineDrawing: return fmt::kLineDrawingTable;
    case fmt::kSelectMultinational: break;
  }
  return fmt::kMultinationalTable;
}

// The character that a code page 437 code shows: the one table that
// m11view shows the filter's codes by.
constexpr char32_t unicodeOf(uint8_t code) { return m11view::cp437Unicode(code); }

// Several input codes of the multinational set can yield the same letter;
// the natural one is the code whose value + 128 is that letter in the
// 8-bit multinational set, which agrees with Latin-1 for these letters.
constexpr bool isNaturalCode(CharSet set, unsigned code, uint8_t output) {
  return set == fmt::kSelectMultinational && unicodeOf(output) == code + 128;
}

// The library's table of a set turned round: for each code page 437 code
// the input code that yields it, 0 for none.
using InverseTable = std::array<uint8_t, 256>;

constexpr InverseTable invert(CharSet set) {
  const fmt::CharTable &table = tableOf(set);
  InverseTable inverse{};
  for (unsigned i = 0; i < table.size(); ++i) {
    const unsigned code = fmt::kFirstSetCode + i;
    const uint8_t output = table[i];
    if (output == 0) continue;
    if (inverse[output] == 0 || isNaturalCode(set, code, output)) {
      inverse[output] = static_cast<uint8_t>(code);
    }
  }
  return inverse;
}

constexpr InverseTable kSymbolInverse = invert(fmt::kSelectSymbol);
constexpr InverseTable kLineDrawingInverse = invert(fmt::kSelectLineDrawing);
constexpr InverseTable kMultinationalInverse = invert(fmt::kSelectMultinational);

const InverseTable &inverseOf(CharSet set) {
  switch (set) {
    case fmt::kSelectSymbol: return kSymbolInverse;
    case fmt::kSelectLineDrawing: return kLineDrawingInverse;
    case fmt::kSelectMultinational: break;
  }
  return kMultinationalInverse;
}

// The code page 437 code that shows ch, if any; code 0 has no glyph.
std::optional<uint8_t> cp437CodeOf(char32_t ch) {
  for (unsigned code = 1; code < 256; ++code) {
    if (unicodeOf(static_cast<uint8_t>(code)) == ch) return static_cast<uint8_t>(code);
  }
  return std::nullopt;
}

bool isBoxOrBlock(char32_t ch) { return ch >= 0x2500 && ch <= 0x259F; }

}  // namespace

char32_t cp437ToUnicode(uint8_t code) { return unicodeOf(code); }

std::optional<SetCharacter> findSetCharacter(char32_t ch) {
  static constexpr CharSet kTextOrder[] = {fmt::kSelectMultinational, fmt::kSelectSymbol,
                                           fmt::kSelectLineDrawing};
  static constexpr CharSet kBoxOrder[] = {fmt::kSelectLineDrawing, fmt::kSelectSymbol,
                                          fmt::kSelectMultinational};
  const std::optional<uint8_t> output = cp437CodeOf(ch);
  if (!output) return std::nullopt;
  for (CharSet set : isBoxOrBlock(ch) ? kBoxOrder : kTextOrder) {
    if (const uint8_t code = inverseOf(set)[*output]; code != 0) return SetCharacter{set, code};
  }
  return std::nullopt;
}

}  // namespace m11doc
