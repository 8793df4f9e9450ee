// Pages of the text and HTML writers: the lines of the body set on sheets of
// a fixed number of lines, with the running headers and footers of each
// page, footnotes at the foot of the page on which their reference mark
// stands, and page breaks.
//
// A sheet, from the top:
//   top margin             3 blank lines (none on pages under 24 lines)
//   header                 its lines and one blank line, when the page has one
//   body                   as many lines as fit
//   (blank lines)          so that what follows stands at the foot
//   footnotes              a short rule, then the notes' lines
//   footer                 one blank line and its lines, when the page has one
//   bottom margin          3 blank lines (not written: the sheet ends)
// A header or footer taller than a third of the page's text lines is not
// repeated: it is shown once where it is defined, marked, like a comment.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "line_layout.h"

namespace m11view {

// The columns of the short rule above the notes at the foot of a page.
inline constexpr int kNoteRuleLength = 20;

// Which footnotes a line refers to. Reference marks may stand side by
// side ("²³" is the marks of notes 2 and 3, or the mark of note 23), so a
// line's NoteMark cells are read against the lengths of the marks of the
// notes still waiting for theirs, in order. A mark that a word too long
// for its line cut in two belongs to the line where it begins; the rest of
// its cells, on the next line, are passed over there.
class NoteMarkReader {
 public:
  // How many of the `waiting` notes, the i-th with a mark of `markCells(i)`
  // cells, have their marks begin in `line`; take() also moves on past
  // the line.
  template <typename MarkCells>
  int begunIn(const std::vector<Cell> &line, size_t waiting, MarkCells markCells) const {
    return read(line, waiting, markCells).begun;
  }
  template <typename MarkCells>
  int take(const std::vector<Cell> &line, size_t waiting, MarkCells markCells) {
    const Reading reading = read(line, waiting, markCells);
    owed_ = reading.owed;
    return reading.begun;
  }

 private:
  struct Reading {
    int begun;
    size_t owed;
  };
  static size_t markCellsIn(const std::vector<Cell> &line);
  template <typename MarkCells>
  Reading read(const std::vector<Cell> &line, size_t waiting, MarkCells markCells) const {
    if (waiting == 0 && owed_ == 0) return {0, 0};  // no line needs searching
    size_t cells = markCellsIn(line);
    const size_t rest = std::min(cells, owed_);
    Reading reading{0, owed_ - rest};
    cells -= rest;
    while (cells > 0 && static_cast<size_t>(reading.begun) < waiting) {
      const size_t length = std::max<size_t>(markCells(static_cast<size_t>(reading.begun)), 1);
      ++reading.begun;
      reading.owed = length > cells ? length - cells : 0;
      cells -= std::min(cells, length);
    }
    return reading;
  }

  size_t owed_ = 0;  // cells of a mark begun on an earlier line
};

enum class LineRole : uint8_t { Body, Header, Footer, Note, Rule };

struct SheetLine {
  std::vector<Cell> cells;
  LineRole role = LineRole::Body;
};

struct Sheet {
  int number = 1;
  std::vector<SheetLine> lines;  // from the top of the sheet; no blank line at the end
};

// A header or footer as the document defines it: its paragraphs kept
// unlaid, so that every page sets its own number into them.
struct RunningPiece {
  ParagraphFormat format;
  ParagraphText text;
  bool firstLineOfParagraph = true;
  bool emptyLine = false;  // an empty paragraph: one empty line
};
using Running = std::vector<RunningPiece>;

enum class RunningKind : uint8_t { Header, Footer };

// The lines of `running` for page `page`, built in the room of `store`'s
// lines when one is given.
std::vector<std::vector<Cell>> layOutRunning(const Running &running, int page,
                                             LineStore *store = nullptr);

class Paginator {
 public:
  using SheetOutput = std::function<void(const Sheet &)>;
  // The lines of every sheet written go to `store`, when one is given.
  Paginator(int pageLength, SheetOutput output, LineStore *store = nullptr);

  int pageNumber() const { return page_; }
  // The page on which `line` goes when it is the next body line: this
  // one, or the next when it does not fit here.
  int pageOfNextLine(const std::vector<Cell> &line) const;

  void addBodyLine(std::vector<Cell> line);
  // The lines of the next footnote, whose reference mark (cells of kind
  // NoteMark) comes in a later body line; the rule of the foot area starts
  // at `ruleColumn`. Their page-number fields show `numberedAs` and are
  // set to the page on which each line is placed.
  // `markCells`: the length of the note's mark.
  void addNote(std::vector<std::vector<Cell>> lines, int ruleColumn, int numberedAs,
               size_t markCells);
  // Defines the header or footer of number 0 (none), 1 or 2 from the
  // current page on. False when it is too tall to repeat on every page.
  bool defineRunning(RunningKind kind, int number, Running running);
  void pageBreak();
  // Sets what is left; writes at least one sheet.
  void finish();

 private:
  // A line of a note, with the page number its fields show.
  struct NoteLine {
    std::vector<Cell> cells;
    int numberedAs;
  };
  struct WaitingNote {
    std::vector<NoteLine> lines;
    int ruleColumn;
    size_t markCells;
  };

  const Running *runningFor(RunningKind kind, int page) const;
  // Lays out the current page's header and footer again.
  void refreshRunning();
  static int heightOf(const std::vector<std::vector<Cell>> &running);
  int capacity() const;
  int used() const { return static_cast<int>(body_.size() + foot_.size()); }
  bool pageIsEmpty() const { return body_.empty() && foot_.empty(); }
  // How many of the waiting notes `line` refers to.
  int notesReferencedBy(const std::vector<Cell> &line) const;
  bool startsNextPage(int notesReferenced) const;
  void placeNoteLines(std::deque<NoteLine> &lines, int ruleColumn, int room);
  void placeCarriedNotes();
  void finishPage();

  int length_, top_, bottom_;
  SheetOutput output_;
  LineStore *store_;
  int page_ = 1;
  bool anySheet_ = false;
  std::vector<std::vector<Cell>> body_;
  std::vector<SheetLine> foot_;  // the rule and the notes' lines
  std::deque<WaitingNote> waiting_;
  std::deque<NoteLine> carried_;  // notes' lines that did not fit on their page
  int carriedRuleColumn_ = 0;
  NoteMarkReader marks_;
  // The notes' lines are placed in order, across pages too, so that a
  // field cut at a line's end shows its number where it begins.
  PageFieldRenumbering noteFields_;
  // Index: kind, then number 0, 1, 2.
  std::array<std::array<std::optional<Running>, 3>, 2> running_;
  std::vector<std::vector<Cell>> headerLines_, footerLines_;  // of the current page
};

}  // namespace m11view
