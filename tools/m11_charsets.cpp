#include "m11_charsets.h"

#include <array>

namespace m11doc {
namespace {

namespace fmt = m11_format;

// Code page 437, codes 128 to 255.
constexpr char32_t kCp437High[128] = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// Glyphs of the control codes that the sets yield (the paragraph sign and
// the four arrows); the other codes below 128 are ASCII.
constexpr char32_t cp437Low(uint8_t code) {
  switch (code) {
    case 20: return U'¶';
    case 24: return U'↑';
    case 25: return U'↓';
    case 26: return U'→';
    case 27: return U'←';
    default: return code;
  }
}

constexpr const fmt::CharTable &tableOf(CharSet set) {
  switch (set) {
    case fmt::kSelectSymbol: return fmt::kSymbolTable;
    case fmt::kSelectLineDrawing: return fmt::kLineDrawingTable;
    case fmt::kSelectMultinational: break;
  }
  return fmt::kMultinationalTable;
}

constexpr char32_t unicodeOf(uint8_t code) {
  return code >= 128 ? kCp437High[code - 128] : cp437Low(code);
}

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
