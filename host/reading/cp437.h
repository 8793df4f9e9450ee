// Code page 437, the character set of the codes that the filter reports,
// as Unicode, and its UTF-8 encoding for output. The table is here, inline,
// because the plain writer looks up every character of a document in it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "utf8.h"

namespace m11view {

// The UTF-8 bytes of a character, at most 3 of them (all of code page 437
// lies in the Basic Multilingual Plane).
struct Utf8Char {
  char bytes[3];
  uint8_t length;
};

namespace cp437_detail {

// One row per 16 codes; the row comment gives the first code of the row.
// Codes 1 to 31 and 127 are the PC's glyphs (20 the paragraph sign, 24 to
// 27 arrows); 0 has no glyph and is shown as a space, 255 is the PC's
// non-breaking space.
inline constexpr char32_t kCp437[256] = {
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

constexpr Utf8Char encode(char32_t c) {
  Utf8Char u{};
  u.length = static_cast<uint8_t>(encodeUtf8(c, u.bytes) - u.bytes);
  return u;
}

constexpr std::array<Utf8Char, 256> makeUtf8Table() {
  std::array<Utf8Char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = encode(kCp437[i]);
  return table;
}

inline constexpr std::array<Utf8Char, 256> kCp437Utf8 = makeUtf8Table();

}  // namespace cp437_detail

constexpr char32_t cp437Unicode(uint8_t code) { return cp437_detail::kCp437[code]; }

constexpr const Utf8Char &cp437Utf8(uint8_t code) { return cp437_detail::kCp437Utf8[code]; }

// Appends the UTF-8 encoding of a code.
inline void appendCp437(std::string &out, uint8_t code) {
  const Utf8Char &u = cp437Utf8(code);
  out.append(u.bytes, u.length);
}

}  // namespace m11view
