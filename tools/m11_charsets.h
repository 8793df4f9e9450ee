// The three character sets of a Mass 11 document, seen from the writer's
// side: which set character shows a given Unicode character.
#pragma once

#include <cstdint>
#include <optional>

#include "../filter/format/m11_format.h"

namespace m11doc {

// A set by the attribute byte that selects it.
using CharSet = m11_format::CharacterSetSelector;

struct SetCharacter {
  CharSet set;
  uint8_t code;  // the input code, 30 to 127, that the set translates
};

// The Unicode character of a code page 437 code (the codes the sets yield).
char32_t cp437ToUnicode(uint8_t code);

// A set character that shows `ch`, or nothing when no set holds it. Box
// drawing and block characters come from the line-drawing set, everything
// else from the multinational set first, then the symbol set.
std::optional<SetCharacter> findSetCharacter(char32_t ch);

}  // namespace m11doc
