#include "line_layout.h"

#include "m11_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "cell_text.h"
#include "codes.h"
#include "utf8.h"

namespace m11view {
namespace {

constexpr auto kTwipsPerColumn = static_cast<int32_t>(m11_format::kTwipsPerColumn);
// Positions beyond this are damage, not layout: keep lines a sane length.
constexpr int kMaxColumn = 400;
// Where a tab goes when the ruler has no stop after the text: every half
// inch from the left margin.
constexpr int kDefaultTabColumns = 5;
constexpr int kMaxBlankLines = 4;

using Token = ParagraphText::Token;

// The cells that justified() copies at a time.
constexpr size_t kCopyBlock = 16;

// A word as the layout sees it: its cells and its break points.
struct Word {
  const Cell *cells;
  size_t size;
  const uint32_t *hyphens;
  size_t hyphenCount;
};

// The two ways of laying out a text: from its cells, for text of words
// only (ParagraphText::wordsOnly), or word by word, for any text.
enum class Way : bool { FromCells, WordByWord };

// Lays out one segment line by line: words are placed greedily between the
// line's start column and the right edge, and each finished line is aligned.
class LineLayout {
 public:
  LineLayout(const ParagraphFormat &format, bool firstLineOfParagraph, LineStore *store)
      : format_(format),
        store_(store),
        alignment_(format.alignment),
        margin_(leftMarginColumn(format)),
        rightEdge_(columnOf(format.marginRight) - columnOf(std::max(format.indentRight, 0))),
        firstStart_(lineStartFor(format.indentFirst)),
        restStart_(lineStartFor(format.indentLeft)) {
    // The widest line that fits: one cell past the right edge at most.
    widest_ = static_cast<size_t>(std::max(rightEdge_, std::max(firstStart_, restStart_) + 1)) + 1;
    gaps_.reserve(widest_ / 2);  // words and gaps alternate on a line
    startLine(firstLineOfParagraph ? firstStart_ : restStart_);
    keepLeadingSpaces_ = firstLineOfParagraph;
  }

  // Each way is a function of its own, so that the word loop is compiled
  // apart from the rest and keeps its registers to itself.
  std::vector<std::vector<Cell>> run(const ParagraphText &text, Way way) {
    return way == Way::FromCells ? runFromCells(text) : runWordByWord(text);
  }

 private:
  // Text of words only, from its cells.
  std::vector<std::vector<Cell>> runFromCells(const ParagraphText &text) {
    text_ = &text;
    runWordsOnly(text.cells().data(), text.cells().size());
    finishLine(true);
    return std::move(lines_);
  }

  // Any text, token by token.
  std::vector<std::vector<Cell>> runWordByWord(const ParagraphText &text) {
    text_ = &text;
    tokens_ = &text.tokens();
    hyphens_ = text.hyphens().data();
    const std::vector<Token> &tokens = *tokens_;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const Token &t = tokens[i];
      switch (t.type) {
        case Token::Type::Word:
          if (t.spaces > 0) placeSpaces(t.spaces, t.space);
          placeWord(wordOf(t));
          break;
        case Token::Type::Spaces: placeSpaces(t.spaces, t.space); break;
        case Token::Type::Tab: placeTab(i + 1); break;
      }
    }
    finishLine(true);
    return std::move(lines_);
  }

  int right() const { return std::max(rightEdge_, lineStart_ + 1); }

  // An indent starts the line no further right than the last column of the
  // text area (the margin, where the area is empty): a damaged indent that
  // reaches past the right margin would otherwise set the text beyond it,
  // off the paper, one character a line.
  int lineStartFor(int32_t indent) const {
    const int lastColumn = std::max(rightEdge_ - 1, margin_);
    return std::min({margin_ + columnOf(indent), lastColumn, kMaxColumn});
  }

  Word wordOf(const Token &t) const {
    return {text_->cells().data() + t.begin, t.end - t.begin,
            hyphens_ + t.hyphensBegin, t.hyphensEnd - t.hyphensBegin};
  }

  // A line is built in room for the widest line, made once, and moved out
  // when it is finished. The room goes a block of cells further, for the
  // blank cells that justified() adds while it spreads the line.
  void startLine(int start) {
    if (line_.capacity() == 0 && store_ != nullptr) line_ = store_->take();
    line_.reserve(widest_ + kCopyBlock);
    line_.assign(static_cast<size_t>(start), kBlankCell);
    lineStart_ = start;
    column_ = start;
    pendingSpaces_ = 0;
    hasContent_ = false;
    alignedTab_ = false;
    contentStart_ = static_cast<size_t>(start);
    gaps_.clear();
  }

  void newLine() {
    finishLine(false);
    startLine(restStart_);
  }

  // Brings the line up to the current column: a tab or leading spaces may
  // have moved the column past the cells placed so far.
  void padToColumn() {
    if (static_cast<int>(line_.size()) < column_) {
      line_.resize(static_cast<size_t>(column_), kBlankCell);
    }
  }

  void put(const Cell &cell) {
    padToColumn();
    line_.push_back(cell);
    ++column_;
  }

  // Spaces between words wait until the next word, so that none are left at
  // the end of a line; typed spaces at the very start of a paragraph stay.
  void placeSpaces(int count, const Cell &look) {
    if (hasContent_) {
      if (pendingSpaces_ == 0) pendingSpace_ = look;
      pendingSpaces_ += count;
    } else if (keepLeadingSpaces_ && lines_.empty()) {
      column_ = std::min(column_ + count, right() - 1);
    }
  }

  // A word's cells go on the line in one piece, not cell by cell. Forced
  // inline into the word loop, which it runs for every word: a call costs
  // more than the copy (doc/performance.md, the line layout).
  [[gnu::always_inline]] void placeCells(const Cell *cells, size_t from, size_t to) {
    padToColumn();
    if (!hasContent_) contentStart_ = line_.size();
    if (hasContent_ && pendingSpaces_ > 0) {
      gaps_.push_back(static_cast<size_t>(column_));
      line_.insert(line_.end(), static_cast<size_t>(pendingSpaces_), pendingSpace_);
      column_ += pendingSpaces_;
    }
    pendingSpaces_ = 0;
    line_.insert(line_.end(), cells + from, cells + to);
    column_ += static_cast<int>(to - from);
    hasContent_ = true;
  }

  // Text of words only (ParagraphText::wordsOnly), laid out from its cells
  // [0, end) rather than word by word: each line takes, in one copy, the
  // longest stretch from its first word on that ends at a word's end and
  // fits, with the spaces between its words as they stand; a word longer
  // than a whole line is cut where the line ends. The lines are those that
  // placing the words one by one makes. The spaces' cells are gathered for
  // it, and the split into tokens is left to the text that needs it, since
  // most paragraphs are words only (doc/performance.md, the line layout).
  // Out of line, so that the word loop of runWordByWord() keeps its vector
  // inserts inline.
  [[gnu::noinline]] void runWordsOnly(const Cell *cells, size_t end) {
    const auto isBreak = [cells](size_t at) { return isBreakingSpace(cells[at]); };
    const auto skipSpaces = [&](size_t at) {
      while (at < end && isBreak(at)) ++at;
      return at;
    };
    size_t at = skipSpaces(0);
    if (at > 0 && at < end) placeSpaces(static_cast<int>(at), kBlankCell);  // leading spaces
    while (at < end) {
      const size_t limit = std::min(end, at + static_cast<size_t>(right() - column_));
      // Back from the limit to the end of the last word that fits.
      size_t stop = limit;
      if (stop < end && !isBreak(stop)) {
        while (stop > at && !isBreak(stop - 1)) --stop;
      }
      const bool cut = stop == at;  // its first word does not fit
      if (cut) {
        stop = limit;
      } else {
        while (isBreak(stop - 1)) --stop;
      }
      placeStretch(cells + at, cells + stop);
      at = cut ? stop : skipSpaces(stop);
      if (at < end) newLine();
    }
  }

  // Cells of words and the spaces between them go on the line in one
  // piece; each run of spaces is a gap that justification widens.
  void placeStretch(const Cell *from, const Cell *to) {
    padToColumn();
    if (!hasContent_) contentStart_ = line_.size();
    if (alignment_ == Alignment::Justify) findGaps(from, to);
    line_.insert(line_.end(), from, to);
    column_ += static_cast<int>(to - from);
    hasContent_ = true;
  }

  // The gaps of a stretch about to go on the line, which starts with a
  // word: where each run of spaces in it begins. Words and spaces change
  // every few cells, too unevenly for a branch on each cell to be
  // predicted: the spaces of 64 cells are found as bits, a block of 16 at
  // a time, and the gaps taken from the bits where a run of them starts:
  // a few more instructions, far fewer mispredicted branches
  // (doc/performance.md, the line layout).
  void findGaps(const Cell *from, const Cell *to) {
    constexpr size_t kBits = 64;
    bool spaceBefore = false;  // the stretch's first cell is a word's
    for (const Cell *chunk = from; chunk < to; chunk += kBits) {
      const size_t n = std::min(kBits, static_cast<size_t>(to - chunk));
      uint64_t spaces = 0;
      for (size_t block = 0; block < n; block += kCellsAtATime) {
        spaces |= uint64_t{breakingSpaceBits(chunk + block, std::min(kCellsAtATime, n - block))} << block;
      }
      uint64_t starts = spaces & ~(spaces << 1 | uint64_t{spaceBefore});
      spaceBefore = (spaces >> (n - 1) & 1) != 0;
      const size_t at = line_.size() + static_cast<size_t>(chunk - from);
      for (; starts != 0; starts &= starts - 1) {
        gaps_.push_back(at + static_cast<size_t>(std::countr_zero(starts)));
      }
    }
  }

  // The longest part of the word from `from` on that ends at a soft hyphen
  // and fits with its hyphen; 0 when there is none.
  size_t hyphenSplit(const Word &w, size_t from) const {
    const int room = right() - column_ - pendingSpaces_ - 1;
    size_t best = 0;
    for (size_t i = 0; i < w.hyphenCount; ++i) {
      const size_t p = w.hyphens[i];
      if (p > from && static_cast<int>(p - from) <= room) best = p - from;
    }
    return best;
  }

  void placeWord(const Word &word) {
    size_t from = 0;
    const size_t n = word.size;
    while (from < n) {
      const int length = static_cast<int>(n - from);
      if (column_ + (hasContent_ ? pendingSpaces_ + length : length) <= right()) {
        placeCells(word.cells, from, n);
        return;
      }
      if (hasContent_) {
        if (const size_t split = hyphenSplit(word, from); split > 0) {
          placeCells(word.cells, from, from + split);
          Cell hyphen = word.cells[from + split - 1];
          hyphen.ch = U'-';
          put(hyphen);
          from += split;
        }
        newLine();
        continue;
      }
      // A word longer than the whole line is cut where the line ends.
      const size_t fits = static_cast<size_t>(std::max(right() - column_, 1));
      placeCells(word.cells, from, std::min(n, from + fits));
      from = std::min(n, from + fits);
      if (from < n) newLine();
    }
  }

  // Width of the text after a tab up to the next tab, and the offset of the
  // decimal character within it (the width when it has none).
  void measureField(size_t from, char32_t decimalChar, int &width, int &decimalOffset) const {
    const std::vector<Token> &list = *tokens_;
    width = 0;
    decimalOffset = -1;
    size_t last = from;
    for (size_t i = from; i < list.size() && list[i].type != Token::Type::Tab; ++i) {
      last = i;
      width += list[i].spaces;
      if (list[i].type == Token::Type::Spaces) continue;
      for (uint32_t c = list[i].begin; c < list[i].end; ++c) {
        if (decimalOffset < 0 && decimalChar != 0 && text_->cells()[c].ch == decimalChar) {
          decimalOffset = width;
        }
        ++width;
      }
    }
    // Spaces at the end of the field are not placed, so they do not count.
    if (from < list.size() && list[last].type == Token::Type::Spaces) width -= list[last].spaces;
    if (decimalOffset < 0) decimalOffset = width;
  }

  // The first stop right of the current column; past the ruler's stops,
  // a left stop every half inch.
  TabStopFormat nextStop(int &stopColumn) const {
    for (const TabStopFormat &stop : format_.tabStops) {
      const int c = std::min(margin_ + columnOf(stop.position), kMaxColumn);
      if (c > column_) {
        stopColumn = c;
        return stop;
      }
    }
    const int past = column_ - margin_;
    stopColumn = margin_ + (past / kDefaultTabColumns + 1) * kDefaultTabColumns;
    return TabStopFormat{};
  }

  void placeTab(size_t fieldStart) {
    if (hasContent_) column_ += pendingSpaces_;
    pendingSpaces_ = 0;
    int stopColumn = 0;
    const TabStopFormat stop = nextStop(stopColumn);
    int width = 0, decimalOffset = 0;
    const TabKind kind = stop.kind;
    measureField(fieldStart, kind == TabKind::Decimal ? stop.decimalChar : 0, width, decimalOffset);
    int start = stopColumn;
    switch (kind) {
      case TabKind::Right: start = stopColumn - width; break;
      case TabKind::Centre: start = stopColumn - width / 2; break;
      case TabKind::Decimal: start = stopColumn - decimalOffset; break;
      case TabKind::Left: break;
    }
    // A tab moves on at least one column from the text before it, as a
    // typist's does: text too wide to end, centre or align on the stop
    // between that text and the stop goes past the stop instead of
    // joining the word before it.
    start = std::max(start, hasContent_ ? column_ + 1 : column_);
    if (start + (kind == TabKind::Left ? 1 : width) > right()) {
      // The stop lies beyond the line: the text after the tab starts a line.
      newLine();
      return;
    }
    const Cell leader{stop.leader, CellKind::Leader, 0};
    if (!hasContent_) contentStart_ = static_cast<size_t>(column_);
    while (column_ < start) put(leader);
    hasContent_ = true;
    // Justification spreads only what follows the line's last tab, so
    // that the text before it and the stop keep their places; text that
    // ends at the stop, or stands centred or aligned on it, is not spread.
    gaps_.clear();
    alignedTab_ = kind != TabKind::Left;
  }

  void trimTrailingBlanks() {
    while (!line_.empty() && line_.back().ch == U' ' && line_.back().kind != CellKind::Code) {
      line_.pop_back();
    }
  }

  // Moves the line's content to the middle of the room; everything before
  // it is blank. The content starts with the first cell the layout placed,
  // a non-breaking space as much as a letter, whatever its attributes.
  void centre() {
    const size_t first = contentStart_;
    if (first >= line_.size()) return;
    const size_t length = line_.size() - first;
    const int room = right() - lineStart_ - static_cast<int>(length);
    const size_t to = static_cast<size_t>(lineStart_ + std::max(room / 2, 0));
    const auto at = [&](size_t i) { return line_.begin() + static_cast<long>(i); };
    if (to > first) {
      line_.insert(at(first), to - first, kBlankCell);
    } else {
      line_.erase(at(to), at(first));
    }
  }

  bool justifies() const {
    return right() > static_cast<int>(line_.size()) && !gaps_.empty() && !alignedTab_;
  }

  // The line with the room left on it spread over the gaps between words
  // as evenly as it divides, the extra spaces spaced out along the line. A
  // gap that the trimming took off the line (a word of blanks at its end)
  // still takes its share, which is then not shown. The new line takes the
  // room of a line written before, like line_, so that it is of a line's
  // size when it is given back in its turn.
  //
  // The extra spaces go where (gap + 1) * extra / gapCount grows, which is
  // followed from gap to gap by its remainder rather than divided out
  // twice for every gap. Words and spaces are put together in spread_ by
  // whole blocks of cells, each piece written over what the piece before
  // wrote past its end (pieces of a few cells of every length make copies
  // of a piece's exact length mispredict), and the line copied out of it
  // in one piece, rather than a division and two inserts for every gap:
  // fewer mispredicted branches for a few more instructions
  // (doc/performance.md, the line layout).
  std::vector<Cell> justified() {
    const size_t size = line_.size();
    const int room = right() - static_cast<int>(size);
    const int gapCount = static_cast<int>(gaps_.size());
    const int each = room / gapCount;
    const int extra = room % gapCount;
    // The block copies read up to a block past the line's last cell, and
    // write up to a block past the spread line's: both have the room.
    line_.resize(size + kCopyBlock, kBlankCell);
    if (spread_.size() < widest_ + kCopyBlock) spread_.resize(widest_ + kCopyBlock);
    const Cell *const in = line_.data();
    Cell *out = spread_.data();
    size_t done = 0;
    int remainder = 0;  // of gap * extra / gapCount
    for (int gap = 0; gap < gapCount && gaps_[static_cast<size_t>(gap)] < size; ++gap) {
      const size_t at = gaps_[static_cast<size_t>(gap)];
      remainder += extra;
      const bool oneMore = remainder >= gapCount;
      remainder -= oneMore ? gapCount : 0;
      out = copyByBlocks(in + done, at - done, out);
      out = fillByFours(out, static_cast<size_t>(each + (oneMore ? 1 : 0)), line_[at]);
      done = at;
    }
    out = copyByBlocks(in + done, size - done, out);
    line_.resize(size);
    std::vector<Cell> spread = store_ != nullptr ? store_->take() : std::vector<Cell>{};
    spread.reserve(widest_ + kCopyBlock);
    spread.assign(spread_.data(), out);
    return spread;
  }

  // Copies n cells from `from` to `to` a block at a time, at least one
  // block, whatever n: it may read and write up to a block past the n
  // cells. Returns the end of the n cells written.
  static Cell *copyByBlocks(const Cell *from, size_t n, Cell *to) {
    size_t i = 0;
    do {
      std::memcpy(to + i, from + i, kCopyBlock * sizeof(Cell));
      i += kCopyBlock;
    } while (i < n);
    return to + n;
  }

  // Writes n copies of `cell` at `to` four at a time, at least four,
  // whatever n. Returns the end of the n.
  static Cell *fillByFours(Cell *to, size_t n, const Cell &cell) {
    size_t i = 0;
    do {
      std::fill_n(to + i, 4, cell);
      i += 4;
    } while (i < n);
    return to + n;
  }

  // The finished line is moved out, not copied (a copy into a vector
  // copies its cells one by one); a justified line is a new one, and line_
  // is kept for the next line.
  void finishLine(bool lastOfSegment) {
    trimTrailingBlanks();
    if (alignment_ == Alignment::Centre) centre();
    if (alignment_ == Alignment::Justify && !lastOfSegment && justifies()) {
      lines_.push_back(justified());
      line_.clear();
    } else {
      lines_.push_back(std::move(line_));
      line_ = {};
    }
  }

  const ParagraphFormat &format_;
  LineStore *store_;
  const ParagraphText *text_ = nullptr;
  const std::vector<Token> *tokens_ = nullptr;  // of text_, once split
  const uint32_t *hyphens_ = nullptr;
  Alignment alignment_;
  int margin_, rightEdge_, firstStart_, restStart_;  // the starts depend on the edge
  std::vector<std::vector<Cell>> lines_;
  std::vector<Cell> line_;
  size_t widest_ = 0;  // the room of a line
  std::vector<size_t> gaps_;  // line positions where a run of spaces begins
  // Where justified() puts a line together: a line is shorter than
  // widest_, and a block more is written.
  std::vector<Cell> spread_;
  int lineStart_ = 0, column_ = 0, pendingSpaces_ = 0;
  Cell pendingSpace_ = kBlankCell;
  size_t contentStart_ = 0;  // the line's first cell of text, leader or mark
  bool hasContent_ = false, alignedTab_ = false, keepLeadingSpaces_ = false;
};

// Lays out `text` with `format` in the way given.
Segment layOut(const ParagraphText &text, const ParagraphFormat &format, bool firstLineOfParagraph,
               std::string_view pageNumber, LineStore *store, Way way) {
  Segment segment{&format, {}, blankLinesFor(format.lineSpacing)};
  LineLayout layout(format, firstLineOfParagraph, store);
  // Outside the pages the placeholder is what shows, so the text is laid
  // out as it stands.
  if (!text.hasPageNumber() || pageNumber == kPageNumberPlaceholder) {
    segment.lines = layout.run(text, way);
  } else {
    segment.lines = layout.run(text.withPageNumber(pageNumber), way);
  }
  return segment;
}

}  // namespace

bool hasPageNumber(const std::vector<Cell> &line) {
  return std::any_of(line.begin(), line.end(),
                     [](const Cell &c) { return c.kind == CellKind::PageNumber; });
}

void PageFieldRenumbering::renumber(std::vector<Cell> &line, std::string_view was,
                                    std::string_view now) {
  if (was.empty() || !hasPageNumber(line)) return;
  std::vector<Cell> out;
  out.reserve(line.size() + line.size() / was.size() * now.size());
  for (size_t at = 0; at < line.size();) {
    if (line[at].kind != CellKind::PageNumber) {
      out.push_back(line[at++]);
      continue;
    }
    size_t end = at;
    while (end < line.size() && line[end].kind == CellKind::PageNumber) ++end;
    renumberRun(line, at, end, was, now, out);
    at = end;
  }
  if (was != now || out.size() != line.size()) line = std::move(out);
}

void PageFieldRenumbering::renumberRun(const std::vector<Cell> &line, size_t at, size_t end,
                                       std::string_view was, std::string_view now,
                                       std::vector<Cell> &out) {
  // The rest of a field begun on the line before: its digits stand there
  // when that line took the new number.
  const size_t rest = std::min(rest_, end - at);
  if (!restGoes_) out.insert(out.end(), line.begin() + static_cast<long>(at),
                             line.begin() + static_cast<long>(at + rest));
  rest_ -= rest;
  at += rest;
  if (at == end) return;
  const bool changes = was != now;
  for (size_t field = at; field < end; field += was.size()) {
    if (!changes) {
      out.insert(out.end(), line.begin() + static_cast<long>(field),
                 line.begin() + static_cast<long>(std::min(end, field + was.size())));
    } else {
      for (const char digit : now) {
        out.push_back(Cell{static_cast<char32_t>(static_cast<unsigned char>(digit)),
                           CellKind::PageNumber, line[field].attributes});
      }
    }
  }
  // A field that the line's end cut: what of it the next line holds.
  const size_t begun = (end - at) % was.size();
  if (begun > 0) {
    rest_ = was.size() - begun;
    restGoes_ = changes;
  }
}

int blankLinesFor(int32_t lineSpacing) {
  if (lineSpacing < 2 * kSingleSpacing) return 0;
  return std::min(lineSpacing / kSingleSpacing - 1, kMaxBlankLines);
}

int columnOf(int32_t twips) {
  if (twips <= 0) return 0;
  return std::min(twips / kTwipsPerColumn, static_cast<int32_t>(kMaxColumn));
}

int leftMarginColumn(const ParagraphFormat &format) { return columnOf(format.marginLeft); }

Segment layoutSegment(const ParagraphText &text, const ParagraphFormat &format,
                      bool firstLineOfParagraph, std::string_view pageNumber,
                      LineStore *store) {
  if (!text.wordsOnly()) {
    return layoutWordByWord(text, format, firstLineOfParagraph, pageNumber, store);
  }
  return layOut(text, format, firstLineOfParagraph, pageNumber, store, Way::FromCells);
}

Segment layoutWordByWord(const ParagraphText &text, const ParagraphFormat &format,
                         bool firstLineOfParagraph, std::string_view pageNumber,
                         LineStore *store) {
  return layOut(text, format, firstLineOfParagraph, pageNumber, store, Way::WordByWord);
}

namespace {

// Writes the characters of `utf8` at `out` as cells of `look`, one a
// character, and returns how many. ASCII, one byte a character and most of
// any document, goes eight bytes at a time with one test of their high
// bits for the lot, rather than a call of nextUtf8 for every character
// (doc/performance.md, the line layout).
size_t writeCells(std::string_view utf8, Cell look, Cell *out) {
  constexpr uint64_t kHighBits = 0x8080808080808080;
  const auto *const bytes = reinterpret_cast<const unsigned char *>(utf8.data());
  const auto asciiEight = [&](size_t at) {
    uint64_t eight;
    std::memcpy(&eight, bytes + at, sizeof eight);
    return (eight & kHighBits) == 0;
  };
  size_t count = 0;
  for (size_t at = 0; at < utf8.size();) {
    for (; at + 8 <= utf8.size() && asciiEight(at); at += 8, count += 8) {
      writeAsciiCells(bytes + at, look, out + count);
    }
    if (at == utf8.size()) break;
    look.ch = nextUtf8(utf8, at);
    out[count++] = look;
  }
  return count;
}

}  // namespace

// The cells are written into room made for the most cells the bytes can
// make (one a byte), left uninitialised until then, and the room is cut
// to what was written, rather than pushed back one by one, each push
// checking the room.
void ParagraphText::addCharacters(std::string_view utf8, CellKind kind, uint16_t attributes) {
  if (utf8.empty()) return;
  const Cell look{U' ', kind, attributes};
  if (kind == CellKind::Text && utf8.front() == ' ') noteSpaceLook(look);
  const size_t first = cells_.size();
  cells_.resize(first + utf8.size());
  const size_t end = first + writeCells(utf8, look, cells_.data() + first);
  cells_.resize(end);
  items_ += end - first;
  split_.made = false;
}

void ParagraphText::clear() {
  cells_.clear();
  marks_.clear();
  pageNumbers_.clear();
  items_ = 0;
  mixedSpaceLooks_ = false;
  split_.made = false;
}

namespace {

// Splits a text's cells into tokens, taking its marks in their turn. A
// word's token is closed once, when the word ends, not for every cell.
class TokenSplitter {
 public:
  TokenSplitter(std::vector<Token> &tokens, std::vector<uint32_t> &hyphens)
      : tokens_(tokens), hyphens_(hyphens) {
    tokens_.clear();
    hyphens_.clear();
  }

  // Cells [from, to), with no mark among them.
  void cells(const Cell *cells, size_t from, size_t to) {
    for (size_t at = from; at < to;) {
      if (isBreakingSpace(cells[at])) {
        const size_t first = at;
        while (++at < to && isBreakingSpace(cells[at])) {
        }
        pendingSpaces_ += static_cast<int>(at - first);
        pendingLook_ = cells[at - 1];
        continue;
      }
      if (!inWord()) startWord(at);
      while (++at < to && !isBreakingSpace(cells[at])) {
      }
      tokens_.back().end = static_cast<uint32_t>(at);
    }
  }

  // Cell `at`, a glyph whatever it holds.
  void glyph(size_t at) {
    if (!inWord()) startWord(at);
    tokens_.back().end = static_cast<uint32_t>(at + 1);
  }

  void tab() {
    if (pendingSpaces_ > 0) {
      tokens_.push_back({Token::Type::Spaces, 0, 0, 0, 0, pendingSpaces_, pendingLook_});
      pendingSpaces_ = 0;
    }
    tokens_.push_back({Token::Type::Tab});
  }

  // A soft hyphen before cell `at`. Before any character of its word it
  // allows no break, but it still parts the spaces before it from those
  // after it.
  void softHyphen(size_t at) {
    if (!inWord()) startWord(at);
    Token &word = tokens_.back();
    if (word.end > word.begin) {
      hyphens_.push_back(word.end - word.begin);
      ++word.hyphensEnd;
    }
  }

 private:
  bool inWord() const {
    return pendingSpaces_ == 0 && !tokens_.empty() && tokens_.back().type == Token::Type::Word;
  }
  void startWord(size_t firstCell) {
    const auto at = static_cast<uint32_t>(firstCell);
    const auto hyphenAt = static_cast<uint32_t>(hyphens_.size());
    tokens_.push_back({Token::Type::Word, at, at, hyphenAt, hyphenAt, pendingSpaces_, pendingLook_});
    pendingSpaces_ = 0;
  }

  std::vector<Token> &tokens_;
  std::vector<uint32_t> &hyphens_;
  int pendingSpaces_ = 0;  // spaces that wait for the token after them
  Cell pendingLook_ = kBlankCell;
};

}  // namespace

void ParagraphText::split() const {
  TokenSplitter splitter(split_.tokens, split_.hyphens);
  size_t from = 0;  // the first cell not split yet
  for (const Mark &mark : marks_) {
    splitter.cells(cells_.data(), from, mark.at);
    from = std::max<size_t>(from, mark.at);
    switch (mark.kind) {
      case Mark::Kind::Tab: splitter.tab(); break;
      case Mark::Kind::SoftHyphen: splitter.softHyphen(mark.at); break;
      case Mark::Kind::BindingSpace:
        splitter.glyph(mark.at);
        from = mark.at + 1;
        break;
    }
  }
  splitter.cells(cells_.data(), from, cells_.size());
  split_.made = true;
}

// The cells are copied in whole runs between the placeholders; every
// position after a placeholder moves by the digits it became, less the
// placeholder's own cell. A soft hyphen right after a placeholder thus
// breaks after its digits.
// The copy is made in room of the exact size, left uninitialised, with
// std::copy (a memmove): an insert would copy cell by cell through the
// allocator of the gathered cells.
template <typename NumberOf>
ParagraphText ParagraphText::numbered(NumberOf numberOf) const {
  ParagraphText out;
  size_t digits = 0;
  for (size_t k = 0; k < pageNumbers_.size(); ++k) digits += numberOf(k).size();
  out.cells_.resize(cells_.size() - pageNumbers_.size() + digits);
  const auto cell = [&](size_t at) { return cells_.begin() + static_cast<long>(at); };
  auto to = out.cells_.begin();
  size_t from = 0;
  // Where each placeholder's digits begin in the copy, and where those of
  // the others would, past the last.
  std::vector<uint32_t> starts;
  starts.reserve(pageNumbers_.size() + 1);
  for (size_t k = 0; k < pageNumbers_.size(); ++k) {
    const uint32_t at = pageNumbers_[k];
    to = std::copy(cell(from), cell(at), to);
    starts.push_back(static_cast<uint32_t>(to - out.cells_.begin()));
    for (const char digit : numberOf(k)) {
      *to++ = Cell{static_cast<char32_t>(static_cast<unsigned char>(digit)), CellKind::PageNumber,
                   cells_[at].attributes};
    }
    from = at + 1;
  }
  std::copy(cell(from), cells_.end(), to);

  // Where a position of this text lies in the copy: moved as the digits
  // of the placeholders before it moved it.
  const auto moved = [&](uint32_t position) {
    const auto before = static_cast<size_t>(
        std::lower_bound(pageNumbers_.begin(), pageNumbers_.end(), position) - pageNumbers_.begin());
    if (before == 0) return position;
    const uint32_t last = pageNumbers_[before - 1];
    const uint32_t lastEnd = starts[before - 1] + static_cast<uint32_t>(numberOf(before - 1).size());
    return lastEnd + (position - last - 1);
  };
  out.marks_ = marks_;
  for (Mark &mark : out.marks_) mark.at = moved(mark.at);
  out.items_ = items_;
  out.mixedSpaceLooks_ = mixedSpaceLooks_;
  return out;
}

ParagraphText ParagraphText::withPageNumber(std::string_view pageNumber) const {
  return numbered([pageNumber](size_t) { return pageNumber; });
}

ParagraphText ParagraphText::withPageNumbers(const std::vector<std::string> &numbers) const {
  return numbered([&numbers](size_t k) {
    return k < numbers.size() ? std::string_view(numbers[k]) : kPageNumberPlaceholder;
  });
}

}  // namespace m11view
