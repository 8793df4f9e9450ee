/*
 * Turns code page 437 codes into Unicode characters and into ready-made UTF-8, and appends
 * arbitrary Unicode characters to a string as UTF-8. The character table is the single source: the
 * UTF-8 table is derived from it at compile time, so a lookup at run time is one array index. The
 * same encoder serves both that table and the shorter forms of the append routine, which adds the
 * 4-byte form itself.
 */
#include "cp437.h"

#include <array>

namespace m11view {
namespace {

// One row per 16 codes; the row comment gives the first code of the row.
constexpr char32_t kCp437[256] = {
    /* 0x00 */ U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•',
    /* 0x08 */ U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    /* 0x10 */ U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨',
    /* 0x18 */ U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    /* 0x20 */ U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'',
    /* 0x28 */ U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    /* 0x30 */ U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7',
    /* 0x38 */ U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    /* 0x40 */ U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G',
    /* 0x48 */ U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    /* 0x50 */ U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W',
    /* 0x58 */ U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    /* 0x60 */ U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g',
    /* 0x68 */ U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    /* 0x70 */ U'p', U'q', U'r', U's', U't', U'u', U'v', U'w',
    /* 0x78 */ U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    /* 0x80 */ U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',
    /* 0x88 */ U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    /* 0x90 */ U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù',
    /* 0x98 */ U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    /* 0xA0 */ U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º',
    /* 0xA8 */ U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    /* 0xB0 */ U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖',
    /* 0xB8 */ U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    /* 0xC0 */ U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟',
    /* 0xC8 */ U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    /* 0xD0 */ U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫',
    /* 0xD8 */ U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    /* 0xE0 */ U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ',
    /* 0xE8 */ U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    /* 0xF0 */ U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    /* 0xF8 */ U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// Expects c below 0x10000, as Utf8Char has room for three bytes. The bytes carry no terminating
// NUL, so readers must go by length.
constexpr Utf8Char encode(char32_t c) {
  Utf8Char u{};
  if (c < 0x80) {
    u.bytes[0] = static_cast<char>(c);
    u.length = 1;
  } else if (c < 0x800) {
    // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    u.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    u.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    u.length = 2;
  } else {
    // U+2592 gives 0xE2 0x96 0x92: the top 4 bits, then two groups of 6.
    u.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    u.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    u.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    u.length = 3;
  }
  return u;
}

constexpr std::array<Utf8Char, 256> makeUtf8Table() {
  std::array<Utf8Char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = encode(kCp437[i]);
  return table;
}

constexpr std::array<Utf8Char, 256> kCp437Utf8 = makeUtf8Table();

}  // namespace

char32_t cp437ToUnicode(uint8_t code) { return kCp437[code]; }

// The reference points into a constant table, so it stays valid for the whole run; a uint8_t index
// cannot leave the 256 entries.
const Utf8Char &cp437Utf8(uint8_t code) { return kCp437Utf8[code]; }

void appendUtf8(std::string &out, char32_t c) {
  if (c < 0x10000) {
    const Utf8Char u = encode(c);
    out.append(u.bytes, u.length);
    return;
  }
  // Characters from 0x10000 up take four bytes, one more than Utf8Char holds, so they go straight
  // into the string: U+1F600 becomes 0xF0 0x9F 0x98 0x80.
  out.push_back(static_cast<char>(0xF0 | (c >> 18)));
  out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

}  // namespace m11view
