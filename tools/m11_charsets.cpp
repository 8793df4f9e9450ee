#include "m11_charsets.h"

#include <array>

namespace m11doc {
namespace {

constexpr int kFirstCode = 30;
constexpr int kTableSize = 98;
using CharTable = std::array<uint8_t, kTableSize>;

// Output code (code page 437) for each input code from 30 on, ten to a row;
// 0: the set has no character there.
constexpr CharTable kSymbolSet = {
    /*  30 */ 0,   0,   0,   251, 169, 196, 244, 245, 179, 218,
    /*  40 */ 192, 191, 217, 0,   0,   0,   0,   0,   0,   0,
    /*  50 */ 0,   92,  47,  0,   0,   62,  91,  249, 93,  241,
    /*  60 */ 243, 0,   242, 0,   0,   0,   236, 246, 0,   0,
    /*  70 */ 232, 226, 126, 0,   233, 0,   0,   0,   0,   240,
    /*  80 */ 0,   0,   248, 228, 0,   20,  251, 234, 0,   0,
    /*  90 */ 0,   0,   239, 0,   0,   0,   170, 224, 225, 0,
    /* 100 */ 235, 238, 237, 0,   0,   0,   0,   0,   0,   230,
    /* 110 */ 0,   0,   227, 0,   0,   229, 231, 247, 159, 0,
    /* 120 */ 0,   0,   0,   27,  24,  26,  25,  0,
};
constexpr CharTable kLineDrawingSet = {
    /*  30 */ 0,   0,   0,   0,   0,   47,  186, 250, 196, 0,
    /*  40 */ 92,  0,   205, 0,   0,   199, 0,   0,   181, 213,
    /*  50 */ 184, 212, 190, 214, 183, 211, 189, 198, 0,   207,
    /*  60 */ 0,   182, 0,   0,   0,   0,   0,   0,   0,   0,
    /*  70 */ 47,  0,   0,   0,   92,  0,   0,   0,   0,   0,
    /*  80 */ 0,   0,   0,   0,   47,  0,   0,   0,   0,   92,
    /*  90 */ 240, 209, 0,   210, 179, 0,   219, 205, 206, 202,
    /* 100 */ 201, 203, 187, 200, 188, 0,   217, 191, 218, 192,
    /* 110 */ 197, 216, 215, 196, 204, 0,   195, 180, 193, 194,
    /* 120 */ 179, 185, 186, 0,   0,   249, 219, 0,
};
constexpr CharTable kMultinationalSet = {
    /*  30 */ 158, 159, 219, 173, 155, 156, 0,   157, 0,   0,
    /*  40 */ 0,   169, 166, 174, 0,   0,   0,   0,   248, 241,
    /*  50 */ 253, 0,   0,   230, 20,  217, 0,   0,   167, 175,
    /*  60 */ 172, 171, 0,   168, 145, 0,   143, 142, 142, 143,
    /*  70 */ 146, 128, 0,   144, 0,   0,   0,   0,   0,   0,
    /*  80 */ 0,   165, 0,   0,   0,   0,   153, 0,   0,   0,
    /*  90 */ 0,   0,   154, 0,   0,   225, 133, 160, 131, 132,
    /* 100 */ 132, 134, 145, 135, 138, 130, 136, 137, 141, 161,
    /* 110 */ 140, 139, 240, 164, 165, 162, 147, 148, 148, 0,
    /* 120 */ 141, 151, 163, 150, 129, 152, 0,   0,
};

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
char32_t cp437Low(uint8_t code) {
  switch (code) {
    case 20: return U'¶';
    case 24: return U'↑';
    case 25: return U'↓';
    case 26: return U'→';
    case 27: return U'←';
    default: return code;
  }
}

const CharTable &tableOf(CharSet set) {
  switch (set) {
    case CharSet::Symbol: return kSymbolSet;
    case CharSet::LineDrawing: return kLineDrawingSet;
    case CharSet::Multinational: break;
  }
  return kMultinationalSet;
}

// Several input codes of the multinational set can yield the same letter;
// the natural one is the code whose value + 128 is that letter in the
// 8-bit multinational set, which agrees with Latin-1 for these letters.
bool isNaturalCode(CharSet set, int code, char32_t ch) {
  return set == CharSet::Multinational && static_cast<char32_t>(code + 128) == ch;
}

std::optional<SetCharacter> findIn(CharSet set, char32_t ch) {
  const CharTable &table = tableOf(set);
  std::optional<SetCharacter> found;
  for (int i = 0; i < kTableSize; ++i) {
    const int code = kFirstCode + i;
    if (table[i] == 0 || cp437ToUnicode(table[i]) != ch) continue;
    if (!found || isNaturalCode(set, code, ch)) found = SetCharacter{set, static_cast<uint8_t>(code)};
  }
  return found;
}

bool isBoxOrBlock(char32_t ch) { return ch >= 0x2500 && ch <= 0x259F; }

}  // namespace

char32_t cp437ToUnicode(uint8_t code) { return code >= 128 ? kCp437High[code - 128] : cp437Low(code); }

std::optional<SetCharacter> findSetCharacter(char32_t ch) {
  static constexpr CharSet kTextOrder[] = {CharSet::Multinational, CharSet::Symbol, CharSet::LineDrawing};
  static constexpr CharSet kBoxOrder[] = {CharSet::LineDrawing, CharSet::Symbol, CharSet::Multinational};
  for (CharSet set : isBoxOrBlock(ch) ? kBoxOrder : kTextOrder) {
    if (auto found = findIn(set, ch)) return found;
  }
  return std::nullopt;
}

}  // namespace m11doc
