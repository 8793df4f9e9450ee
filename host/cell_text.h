// The characters of laid-out cells as UTF-8, for the text and HTML views.
//
// Output is written into room made for it once, at its longest encoding,
// rather than byte by byte with push_back, which checks the room for every
// byte. Most lines hold nothing but ASCII, so the characters of a line are
// first copied one byte a cell without a look at what they are, 16 cells
// at a time with SSE2 where there is SSE2 (CellBlock below), and only a
// line found to hold some other character is written again through the
// UTF-8 encoder. On 8 MB of prose (callgrind) this takes the text view's
// writing of the sheets from 94M to 25M instructions, 5% of the whole view.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "line_layout.h"
#include "utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace m11view {

// The longest UTF-8 of one cell's character.
inline constexpr size_t kMaxUtf8CellBytes = 3;

// Appends what `write(out)` writes at `out`, given that it writes at most
// `maxBytes` bytes and returns its end.
template <typename Write>
void appendWritten(std::string &text, size_t maxBytes, Write write) {
  const size_t start = text.size();
  text.resize(start + maxBytes);
  const char *end = write(text.data() + start);
  text.resize(static_cast<size_t>(end - text.data()));
}

#if defined(__SSE2__)
// Sixteen cells in SSE2 registers. The compiler's own vectors for a loop
// over cells spend most of their instructions taking the fields apart (the
// copy of the characters below takes it 2.6 instructions a cell, the HTML
// view's check of the looks 8); these read the cells as they lie, eight
// bytes each, two to a register.
class CellBlock {
 public:
  static constexpr size_t kCells = 16;

  explicit CellBlock(const Cell *cells) {
    static_assert(sizeof(Cell) == 8 && offsetof(Cell, ch) == 0, "two cells to a register");
    for (size_t i = 0; i < kPairs; ++i) {
      pairs_[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cells + 2 * i));
    }
  }

  // The characters as 16 bytes: an ASCII character as itself, any other as
  // a byte of 0x80 or more (the packs saturate).
  __m128i characterBytes() const {
    const auto characters = [this](size_t i) {
      return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(pairs_[i]),
                                             _mm_castsi128_ps(pairs_[i + 1]), _MM_SHUFFLE(2, 0, 2, 0)));
    };
    const __m128i low = _mm_packs_epi32(characters(0), characters(2));
    const __m128i high = _mm_packs_epi32(characters(4), characters(6));
    return _mm_packus_epi16(low, high);
  }

  // Two cells of the look of `cell` as lookDifferences compares them. Each
  // cell's second four bytes hold its kind, a byte of padding, of no
  // meaning and left out, and its attributes.
  static __m128i lookPair(const Cell &cell) {
    static_assert(offsetof(Cell, kind) == 4 && offsetof(Cell, attributes) == 6, "the look's bytes");
    const auto look = static_cast<int>(static_cast<uint32_t>(cell.attributes) << 16 |
                                       static_cast<uint8_t>(cell.kind));
    return _mm_set_epi32(look, 0, look, 0);
  }

  // Nonzero bits where the kind or the attributes of a cell differ from
  // those of `lookPair`.
  __m128i lookDifferences(__m128i lookPair) const {
    const __m128i lookBytes = _mm_set_epi32(static_cast<int>(0xFFFF00FF), 0,
                                            static_cast<int>(0xFFFF00FF), 0);
    __m128i differences = _mm_setzero_si128();
    for (const __m128i &pair : pairs_) {
      differences = _mm_or_si128(differences, _mm_xor_si128(pair, lookPair));
    }
    return _mm_and_si128(differences, lookBytes);
  }

 private:
  static constexpr size_t kPairs = kCells / 2;
  __m128i pairs_[kPairs];
};

// Writes at `out` the character bytes (CellBlock::characterBytes) of the
// cells [first, last) that `survey(block)` returns for blocks of them, one
// byte a cell. The last block of a line ends at its last cell and may take
// in cells of the block before it again; a line shorter than a block is
// copied into one, after it copies of `filler`.
template <typename Survey>
void writeByBlocks(const Cell *first, const Cell *last, const Cell &filler, char *out,
                   Survey survey) {
  constexpr size_t kCells = CellBlock::kCells;
  const auto count = static_cast<size_t>(last - first);
  if (count < kCells) {
    Cell cells[kCells];
    std::fill(std::copy(first, last, cells), cells + kCells, filler);
    char bytes[kCells];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes), survey(CellBlock(cells)));
    std::copy_n(bytes, count, out);
    return;
  }
  for (size_t at = 0;; at += kCells) {
    at = std::min(at, count - kCells);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at), survey(CellBlock(first + at)));
    if (at == count - kCells) return;
  }
}

// Whether any byte of `bytes` is 0x80 or more.
inline bool anyHighByte(__m128i bytes) { return _mm_movemask_epi8(bytes) != 0; }

// Whether any bit of `bits` is set.
inline bool anyBit(__m128i bits) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128())) != 0xFFFF;
}
#endif

// Writes the low byte of every cell's character at `out` and says whether
// they were all ASCII, in which case that is their UTF-8.
inline bool writeIfAscii(const Cell *first, const Cell *last, char *out) {
#if defined(__SSE2__)
  __m128i high = _mm_setzero_si128();
  writeByBlocks(first, last, Cell{}, out, [&high](const CellBlock &block) {
    const __m128i bytes = block.characterBytes();
    high = _mm_or_si128(high, bytes);
    return bytes;
  });
  return !anyHighByte(high);
#else
  char32_t seen = 0;
  for (const Cell *cell = first; cell != last; ++cell) {
    seen |= cell->ch;
    *out++ = static_cast<char>(cell->ch);
  }
  return seen < 0x80;
#endif
}

// The UTF-8 of the characters of [first, last) at `out`, which has room for
// kMaxUtf8CellBytes a cell; returns the end.
inline char *writeUtf8(const Cell *first, const Cell *last, char *out) {
  if (writeIfAscii(first, last, out)) return out + (last - first);
  for (const Cell *cell = first; cell != last; ++cell) out = encodeUtf8(cell->ch, out);
  return out;
}

}  // namespace m11view
