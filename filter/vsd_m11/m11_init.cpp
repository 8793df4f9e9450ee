// M11Init, filled at compile time from the format's tables.
#include "m11_init.h"

namespace {

template <std::size_t N>
constexpr void copyInto(uint8_t (&to)[N], const m11_format::CharTable &from) {
  // N is deduced from the destination, so a field of another size fails to compile.
  static_assert(N == m11_format::kCharTableSize);
  for (std::size_t i = 0; i < N; ++i) to[i] = from[i];
}

constexpr M11InitData makeInit() {
  // Zeroes everything, so the keyword area past the list stays zero.
  M11InitData init{};
  copyInto(init.symbolSet, m11_format::kSymbolTable);
  copyInto(init.lineDrawingSet, m11_format::kLineDrawingTable);
  copyInto(init.multinationalSet, m11_format::kMultinationalTable);
  for (std::size_t i = 0; i < sizeof m11_format::kKeywordList; ++i) {
    init.keywords[i] = m11_format::kKeywordList[i];
  }
  return init;
}

}  // namespace

// constinit rejects run-time initialization, so static initializers elsewhere find the tables
// filled.
constinit const M11InitData M11Init = makeInit();
