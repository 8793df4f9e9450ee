// Line layout of the fixed-pitch page shared by the text and HTML writers: a
// run of a paragraph, laid out with one format, becomes lines of columns of
// 144 twips (10 per inch), with wrapping, alignment, indents, tab stops with
// leaders and line spacing. Pure: no I/O, no state between calls but the
// room of lines already written, which it may reuse.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paragraph_format.h"

namespace m11view {

enum class CellKind : uint8_t {
  Text,    // a character of the document
  Leader,  // fill before a tab stop
  Code,    // an embedded command or unknown code, shown with --show-codes
  Field,   // a page number or date, or a placeholder for one
  NoteMark,  // the reference mark of a footnote
  PageNumber,  // a digit of a page-number field, set where the line is placed
};

// One column of a line: a character, what it is, its attributes. A plain
// aggregate with no member initialisers, so that it is a trivial type and
// the standard library copies and fills lines of cells in bulk (memmove)
// rather than cell by cell; every cell is made with its fields given, a
// blank one as kBlankCell.
struct Cell {
  char32_t ch;
  CellKind kind;
  uint16_t attributes;
  bool operator==(const Cell &) const = default;
};

// An empty column: a space of document text with no attributes.
inline constexpr Cell kBlankCell{U' ', CellKind::Text, 0};

// An allocator that leaves the elements a resize adds uninitialised, for
// room that is written right after it is made: a resize of cells
// otherwise fills them all first. Gathering a run into such room instead
// of a push_back for every character: instructions of the text view on
// the 8 MB documents, prose 728M -> 701M (3.7%), office 800M -> 782M,
// commands 827M -> 815M, escapes 820M -> 821M.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U> &) noexcept {}

  template <typename U>
  void construct(U *at) noexcept {
    ::new (static_cast<void *>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U *at, Args &&...args) {
    ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
  }
};

// Cells as gathered: room made by a resize is written right after.
using GatheredCells = std::vector<Cell, UninitialisedAllocator<Cell>>;

// A space of document text, where a line may break (unless the space was
// added as a glyph, which binds).
inline bool isBreakingSpace(const Cell &c) { return c.ch == U' ' && c.kind == CellKind::Text; }

// What a paragraph holds before it is laid out: its characters as cells in
// one flat array, spaces included, and where its tabs, soft hyphens and
// binding spaces stand among them. Text of words only is laid out from the
// cells alone. Any other text is split into tokens, words, runs of spaces
// and tabs, when the layout first asks for them (not as the text arrives,
// which for text of words only would be work for nothing). Words do not
// own their cells: every token refers to a range of the array, so that the
// split costs no allocation per word. The spaces before a word go into the
// word's token, so that most words take one token, not two; only spaces
// before a tab have a token of their own, and spaces at the very end none,
// since nothing follows them to place.
class ParagraphText {
 public:
  struct Token {
    enum class Type : uint8_t { Word, Spaces, Tab } type;
    uint32_t begin = 0, end = 0;                // Word: its cells
    uint32_t hyphensBegin = 0, hyphensEnd = 0;  // Word: its soft hyphens
    int spaces = 0;  // how many: a Spaces token's, or those right before a word
    Cell space = kBlankCell;  // how the spaces look: like the last of them
  };

  // A character of a word, a space included: such a space binds.
  void addGlyph(const Cell &cell) {
    if (isBreakingSpace(cell)) addMark(Mark::Kind::BindingSpace);
    addCell(cell);
  }
  // A space where a line may break.
  void addSpace(const Cell &look) {
    noteSpaceLook(look);
    addCell(look);
  }
  // Text of one kind and look. Document text breaks at its spaces; codes
  // and fields are glyphs throughout, their spaces included.
  void addCharacters(std::string_view utf8, CellKind kind, uint16_t attributes);
  void addTab() { addMark(Mark::Kind::Tab); }
  void addSoftHyphen() { addMark(Mark::Kind::SoftHyphen); }
  // The number of the page the line is printed on, which is known only
  // when the text is laid out: a placeholder cell until then.
  void addPageNumber(uint16_t attributes) {
    pageNumbers_.push_back(static_cast<uint32_t>(cells_.size()));
    addCell(Cell{U'#', CellKind::Field, attributes});
  }

  // Everything added, characters, spaces, tabs and soft hyphens alike.
  size_t itemCount() const { return items_; }
  bool empty() const { return items_ == 0; }
  bool hasPageNumber() const { return !pageNumbers_.empty(); }
  // Whether the text is nothing but words (page numbers among them) between
  // runs of spaces, each run of one look: no tab, soft hyphen or binding
  // space. Then every breaking space is where a line may break, and a line
  // is a stretch of the cells as they stand.
  bool wordsOnly() const { return marks_.empty() && !mixedSpaceLooks_; }
  // Keeps the room of the arrays for the next paragraph.
  void clear();

  const GatheredCells &cells() const { return cells_; }
  const std::vector<Token> &tokens() const {
    splitOnce();
    return split_.tokens;
  }
  // Where a soft hyphen allows a break: after this many cells of its word.
  const std::vector<uint32_t> &hyphens() const {
    splitOnce();
    return split_.hyphens;
  }

  // This text with `pageNumber` in place of every page number placeholder,
  // as field glyphs of the placeholder's look, part of the word around it.
  ParagraphText withPageNumber(std::string_view pageNumber) const;
  // The same with a number of its own for each placeholder, in order.
  ParagraphText withPageNumbers(const std::vector<std::string> &numbers) const;
  size_t pageNumberCount() const { return pageNumbers_.size(); }

 private:
  // An item that takes no cell, or a cell that is not what it seems: it
  // stands before cell `at`, or for a binding space, is cell `at`.
  struct Mark {
    uint32_t at;
    enum class Kind : uint8_t { Tab, SoftHyphen, BindingSpace } kind;
  };
  // The tokens, made from the cells and marks when first asked for.
  struct Split {
    std::vector<Token> tokens;
    std::vector<uint32_t> hyphens;
    bool made = false;
  };

  void addCell(const Cell &cell) {
    cells_.push_back(cell);
    ++items_;
    split_.made = false;
  }
  void addMark(Mark::Kind kind) {
    marks_.push_back({static_cast<uint32_t>(cells_.size()), kind});
    if (kind != Mark::Kind::BindingSpace) ++items_;  // a binding space counts as its cell
    split_.made = false;
  }
  // A space of `look` is about to be added: it may go on a run of spaces
  // of another look.
  void noteSpaceLook(const Cell &look) {
    if (!cells_.empty() && isBreakingSpace(cells_.back()) && !(cells_.back() == look)) {
      mixedSpaceLooks_ = true;
    }
  }
  template <typename NumberOf>
  ParagraphText numbered(NumberOf numberOf) const;
  void splitOnce() const {
    if (!split_.made) split();
  }
  void split() const;

  GatheredCells cells_;
  std::vector<Mark> marks_;
  std::vector<uint32_t> pageNumbers_;  // the cells that stand for the page number
  size_t items_ = 0;
  bool mixedSpaceLooks_ = false;
  // Made from the rest, which a const text may still do: it is a cache.
  mutable Split split_;
};

// A run of a paragraph laid out with one format: its lines, each starting at
// column 0 of the page, without trailing spaces.
struct Segment {
  const ParagraphFormat *format;
  std::vector<std::vector<Cell>> lines;
  int blankLinesAfterEachLine = 0;
};

// Lines already written, kept so that new lines are built in their room
// instead of in room allocated for every line (3 to 5.5% of the text
// view's instructions, by the kind of document). It keeps a few pages of
// lines at most; what it does not keep is freed.
class LineStore {
 public:
  void giveBack(std::vector<Cell> &&line) {
    if (line.capacity() > 0 && spare_.size() < kMaxSpareLines) spare_.push_back(std::move(line));
  }
  // An empty line, with the room of a line given back when there is one.
  std::vector<Cell> take() {
    if (spare_.empty()) return {};
    std::vector<Cell> line = std::move(spare_.back());
    spare_.pop_back();
    line.clear();
    return line;
  }

 private:
  static constexpr size_t kMaxSpareLines = 256;
  std::vector<std::vector<Cell>> spare_;
};

// Lays out `text` with `format`. `firstLineOfParagraph` chooses the first
// line's own indent for the first line; every page number of the text shows
// `pageNumber` (unused when the text has none). The lines are built in the
// room of `store`'s lines, when one is given. Text of words only
// (ParagraphText::wordsOnly) is laid out from its cells, a line at a time,
// into the lines that layoutWordByWord makes of it; any other text word
// by word.
Segment layoutSegment(const ParagraphText &text, const ParagraphFormat &format,
                      bool firstLineOfParagraph, std::string_view pageNumber,
                      LineStore *store = nullptr);
// The same, word by word, whatever the text holds.
Segment layoutWordByWord(const ParagraphText &text, const ParagraphFormat &format,
                         bool firstLineOfParagraph, std::string_view pageNumber,
                         LineStore *store = nullptr);

// Whether `line` holds the digits of a page-number field.
bool hasPageNumber(const std::vector<Cell> &line);
// Sets page numbers into the page-number fields of the lines of one laid-
// out text, line after line in order, each line with the number of the
// page it goes on: the digits of each field, `was` a field, become those
// of `now`. A word too long for its line can cut a field in two, its first
// digits at the line's end and the rest at the next line's start: the
// field shows one number, where it begins. A line that takes a new number
// takes the field's digits whole, and the rest of the field goes from the
// next line; a line that keeps its number keeps its part of the field, and
// the next line keeps the rest, whatever number it takes.
class PageFieldRenumbering {
 public:
  // The next line begins with the last `cells` digits of a field that the
  // line before it cut and kept.
  void continueCutField(size_t cells) {
    rest_ = cells;
    restGoes_ = false;
  }
  // Sets `now` into the fields of `line`, laid out with `was` (the same
  // keeps the line as it is). A line without fields keeps what is owed to
  // the next one: blank lines of line spacing stand between.
  void renumber(std::vector<Cell> &line, std::string_view was, std::string_view now);

 private:
  // Copies the digits of the run [at, end) of `line` into `out`, `now` for
  // each field, the rest of a field cut on the line before taken first.
  void renumberRun(const std::vector<Cell> &line, size_t at, size_t end, std::string_view was,
                   std::string_view now, std::vector<Cell> &out);

  size_t rest_ = 0;        // digits of a cut field that begin the next line with fields
  bool restGoes_ = false;  // the line where that field begins took its digits whole
};

// The blank lines after each line for a line spacing (240 = single).
int blankLinesFor(int32_t lineSpacing);

// The page column of a position in twips, limited to the page.
int columnOf(int32_t twips);
// The column where the page's left margin lies.
int leftMarginColumn(const ParagraphFormat &format);

}  // namespace m11view
