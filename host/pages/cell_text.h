// The characters of laid-out cells as UTF-8, for the text and HTML writers,
// and the spaces among cells, for the layout's justification.
//
// Output is written into room made for it once, at its longest encoding,
// rather than byte by byte with push_back, which checks the room for every
// byte. Most characters are ASCII, one byte each, so a line is copied a
// block of 16 cells at a time with SSE2 where there is SSE2 (CellBlock),
// for as long as its cells need nothing else (writeWhilePlain), and only
// the cells that do go one at a time through the UTF-8 encoder (and in
// HTML the entities and the spans). Instructions of the writing of the
// sheets before and after, on the 8 MB documents (callgrind):
//              prose    office   escapes  commands
//   text     101M 43M  98M 45M  91M 68M   90M 72M
//   HTML     223M 91M 256M 136M 348M 278M 208M 157M
// which is 5% and 4% of the whole text view on prose and office, and 10%
// and 8% of the HTML view.
#pragma once

#include <algorithm>
#include <bit>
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
// copy of the characters takes it 2.6 instructions a cell, the HTML view's
// check of the looks 8); these read the cells as they lie, eight bytes
// each, two to a register. On 8 MB of prose the HTML view's writing of
// the sheets takes 200M instructions with such loops, 91M with these (8%
// of the whole view); the text view's 52M and 43M.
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
  // a byte of 0x80 or more (the packs saturate). A character of 0x80000000
  // or more would come out as 0, but no reader makes one: they give
  // characters of the Basic Multilingual Plane only.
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
    __m128i differences = _mm_setzero_si128();
    for (const __m128i &pair : pairs_) {
      differences = _mm_or_si128(differences, _mm_xor_si128(pair, lookPair));
    }
    return _mm_and_si128(differences, lookBytes());
  }

  // A bit for each cell, the first cell's lowest, set where it is a
  // breaking space: the character a space, the kind Text.
  uint32_t breakingSpaces() const {
    static_assert(static_cast<uint8_t>(CellKind::Text) == 0, "the kind Text is a zero byte");
    // Each pair's lanes: the first cell's character and look, the second's.
    const __m128i fields = _mm_set_epi32(0xFF, -1, 0xFF, -1);  // the character and the kind
    const __m128i space = _mm_set_epi32(0, ' ', 0, ' ');
    const auto spaces = [&](size_t i) {
      const auto equal = [&](size_t j) {
        return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(pairs_[j], fields), space));
      };
      const __m128 characters = _mm_shuffle_ps(equal(i), equal(i + 1), _MM_SHUFFLE(2, 0, 2, 0));
      const __m128 kinds = _mm_shuffle_ps(equal(i), equal(i + 1), _MM_SHUFFLE(3, 1, 3, 1));
      return _mm_castps_si128(_mm_and_ps(characters, kinds));
    };
    const __m128i low = _mm_packs_epi32(spaces(0), spaces(2));
    const __m128i high = _mm_packs_epi32(spaces(4), spaces(6));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
  }

  // A bit for each cell, the first cell's lowest, set where its kind or
  // attributes differ from those of `lookPair`.
  uint32_t otherLookCells(__m128i lookPair) const {
    const auto sameLooks = [&](size_t i) {
      const auto differences = [&](size_t j) {
        return _mm_castsi128_ps(_mm_and_si128(_mm_xor_si128(pairs_[j], lookPair), lookBytes()));
      };
      const __m128i looks = _mm_castps_si128(
          _mm_shuffle_ps(differences(i), differences(i + 1), _MM_SHUFFLE(3, 1, 3, 1)));
      return _mm_cmpeq_epi32(looks, _mm_setzero_si128());
    };
    const __m128i low = _mm_packs_epi32(sameLooks(0), sameLooks(2));
    const __m128i high = _mm_packs_epi32(sameLooks(4), sameLooks(6));
    return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high))) & 0xFFFF;
  }

 private:
  static constexpr size_t kPairs = kCells / 2;

  // The bytes of a pair of cells that hold their looks: kind and
  // attributes, not the characters nor the padding byte.
  static __m128i lookBytes() {
    return _mm_set_epi32(static_cast<int>(0xFFFF00FF), 0, static_cast<int>(0xFFFF00FF), 0);
  }

  __m128i pairs_[kPairs];
};

// The cells [first, last), fewer than a block, followed by copies of
// `filler`, as a block.
inline CellBlock paddedBlock(const Cell *first, const Cell *last, const Cell &filler) {
  Cell cells[CellBlock::kCells];
  std::fill(std::copy(first, last, cells), cells + CellBlock::kCells, filler);
  return CellBlock(cells);
}

// Whether any byte of `bytes` is 0x80 or more.
inline bool anyHighByte(__m128i bytes) { return _mm_movemask_epi8(bytes) != 0; }

// Whether any bit of `bits` is set.
inline bool anyBit(__m128i bits) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128())) != 0xFFFF;
}
#endif

// The cells of a block: what writeWhilePlain below copies no further than,
// and what breakingSpaceBits looks at.
inline constexpr size_t kCellsAtATime = 16;

// Eight ASCII characters at `eight` as eight cells of the kind and the
// attributes of `look` at `out`. With SSE2 the bytes are widened and paired
// with the look in registers: four stores instead of three a cell (text
// view on the 8 MB documents, callgrind: prose 381M -> 362M, justified
// prose 540M -> 521M, office 735M -> 718M, commands 731M -> 718M, escapes
// 814M -> 801M).
inline void writeAsciiCells(const unsigned char *eight, const Cell &look, Cell *out) {
#if defined(__SSE2__)
  static_assert(sizeof(Cell) == 8 && offsetof(Cell, ch) == 0 && offsetof(Cell, kind) == 4 &&
                    offsetof(Cell, attributes) == 6,
                "a cell: its character, then its look");
  const __m128i zero = _mm_setzero_si128();
  const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(eight)), zero);
  const __m128i first = _mm_unpacklo_epi16(words, zero);  // characters 0 to 3
  const __m128i last = _mm_unpackhi_epi16(words, zero);   // 4 to 7
  const __m128i looks = _mm_set1_epi32(
      static_cast<int>(static_cast<uint32_t>(look.attributes) << 16 | static_cast<uint8_t>(look.kind)));
  auto *const to = reinterpret_cast<__m128i *>(out);
  _mm_storeu_si128(to, _mm_unpacklo_epi32(first, looks));
  _mm_storeu_si128(to + 1, _mm_unpackhi_epi32(first, looks));
  _mm_storeu_si128(to + 2, _mm_unpacklo_epi32(last, looks));
  _mm_storeu_si128(to + 3, _mm_unpackhi_epi32(last, looks));
#else
  for (size_t i = 0; i < 8; ++i) out[i] = Cell{eight[i], look.kind, look.attributes};
#endif
}

// A bit for each of the n cells from `cells` on (n at most kCellsAtATime),
// the first cell's lowest, set where the cell is a breaking space
// (isBreakingSpace). Found without a branch on any cell.
inline uint32_t breakingSpaceBits(const Cell *cells, size_t n) {
#if defined(__SSE2__)
  static_assert(kCellsAtATime == CellBlock::kCells);
  constexpr Cell kNoSpace{U'x', CellKind::Text, 0};
  const CellBlock block = n == CellBlock::kCells ? CellBlock(cells) : paddedBlock(cells, cells + n, kNoSpace);
  return block.breakingSpaces();
#else
  uint32_t bits = 0;
  for (size_t i = 0; i < n; ++i) bits |= uint32_t{isBreakingSpace(cells[i])} << i;
  return bits;
#endif
}

// Writes at `out` the characters of the cells from `first` on, one byte
// each, for as long as they are plain as `stops` sees it; returns how many
// it wrote. With SSE2 `stops(block, bytes)` returns a bit for each cell of
// a block (the first cell's lowest) that is not plain, given the block's
// characterBytes, and may write bytes up to a block past those it reports;
// without, `stops(cell)` says whether a cell is not plain. `filler` is a
// plain cell.
//
// Block by block: the last block ends at the last cell and takes in again
// `overlap` cells that the block before it found plain, writing their bytes
// again as they were; a block of fewer cells is padded with `filler`.
template <typename Stops>
size_t writeWhilePlain(const Cell *first, const Cell *last, const Cell &filler, char *out,
                       Stops stops) {
#if defined(__SSE2__)
  constexpr size_t kCells = CellBlock::kCells;
  static_assert(kCellsAtATime == kCells);
  const auto count = static_cast<size_t>(last - first);
  size_t written = 0;
  for (; count - written >= kCells; written += kCells) {
    const CellBlock block(first + written);
    const __m128i bytes = block.characterBytes();
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + written), bytes);
    const uint32_t notPlain = stops(block, bytes);
    if (notPlain != 0) return written + static_cast<size_t>(std::countr_zero(notPlain));
  }
  const size_t rest = count - written;
  if (rest == 0) return written;
  const size_t overlap = written >= kCells ? kCells - rest : 0;
  // Without a full block before it (overlap 0) the line is shorter than a
  // block and nothing of it is written yet.
  const CellBlock block =
      overlap > 0 ? CellBlock(last - kCells) : paddedBlock(first + written, last, filler);
  const __m128i bytes = block.characterBytes();
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out + written - overlap), bytes);
  const uint32_t notPlain = stops(block, bytes) >> overlap;
  return written + std::min(static_cast<size_t>(std::countr_zero(notPlain)), rest);
#else
  (void)filler;
  const Cell *cell = first;
  for (; cell != last && !stops(*cell); ++cell) *out++ = static_cast<char>(cell->ch);
  return static_cast<size_t>(cell - first);
#endif
}

// The UTF-8 of the characters of [first, last) at `out`, which has room for
// kMaxUtf8Bytes a cell and kCellsAtATime more; returns the end. Runs of
// ASCII go by blocks; a character that is not ASCII and the cells after it,
// up to a block's worth, go through the encoder one at a time, so that a
// line dense with such characters costs little more than without blocks.
inline char *writeUtf8(const Cell *first, const Cell *last, char *out) {
#if defined(__SSE2__)
  const auto notAscii = [](const CellBlock &, __m128i bytes) {
    return static_cast<uint32_t>(_mm_movemask_epi8(bytes));
  };
#else
  const auto notAscii = [](const Cell &cell) { return cell.ch >= 0x80; };
#endif
  for (const Cell *cell = first; cell != last;) {
    const size_t ascii = writeWhilePlain(cell, last, kBlankCell, out, notAscii);
    cell += ascii;
    out += ascii;
    const Cell *const end = cell + std::min(static_cast<size_t>(last - cell), kCellsAtATime);
    for (; cell != end; ++cell) out = encodeUtf8(cell->ch, out);
  }
  return out;
}

}  // namespace m11view
