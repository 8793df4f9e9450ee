#include "paginator.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace m11view {
namespace {

constexpr int kMarginLines = 3;
constexpr int kShortestPageWithMargins = 24;

std::vector<Cell> ruleLine(int column) {
  std::vector<Cell> line(static_cast<size_t>(std::max(column, 0)), kBlankCell);
  line.insert(line.end(), kNoteRuleLength, Cell{U'─', CellKind::Text, 0});
  return line;
}

void appendLines(std::vector<std::vector<Cell>> &out, Segment &segment) {
  for (auto &line : segment.lines) {
    out.push_back(std::move(line));
    out.insert(out.end(), static_cast<size_t>(segment.blankLinesAfterEachLine), {});
  }
}

}  // namespace

size_t NoteMarkReader::markCellsIn(const std::vector<Cell> &line) {
  return static_cast<size_t>(std::count_if(
      line.begin(), line.end(), [](const Cell &c) { return c.kind == CellKind::NoteMark; }));
}

std::vector<std::vector<Cell>> layOutRunning(const Running &running, int page,
                                             LineStore *store) {
  std::vector<std::vector<Cell>> lines;
  const std::string number = std::to_string(page);
  for (const RunningPiece &piece : running) {
    Segment segment =
        piece.emptyLine ? Segment{&piece.format, {{}}, blankLinesFor(piece.format.lineSpacing)}
                        : layoutSegment(piece.text, piece.format, piece.firstLineOfParagraph,
                                        number, store);
    appendLines(lines, segment);
  }
  return lines;
}

Paginator::Paginator(int pageLength, SheetOutput output, LineStore *store)
    : length_(pageLength),
      top_(pageLength >= kShortestPageWithMargins ? kMarginLines : 0),
      bottom_(top_),
      output_(std::move(output)),
      store_(store) {}

// Number 1 stands on odd pages, and on every page when there is no number
// 2; number 2 on even pages; a header without a number on every page that
// has no numbered one.
const Running *Paginator::runningFor(RunningKind kind, int page) const {
  const auto &slots = running_[static_cast<size_t>(kind)];
  const bool even = page % 2 == 0;
  if (even && slots[2]) return &*slots[2];
  if (slots[1]) return &*slots[1];
  if (slots[0]) return &*slots[0];
  return nullptr;
}

void Paginator::refreshRunning() {
  const auto linesOf = [&](RunningKind kind) {
    const Running *r = runningFor(kind, page_);
    return r != nullptr ? layOutRunning(*r, page_, store_) : std::vector<std::vector<Cell>>{};
  };
  headerLines_ = linesOf(RunningKind::Header);
  footerLines_ = linesOf(RunningKind::Footer);
}

// The lines a header or footer takes, with the blank line that sets it
// apart from the body.
int Paginator::heightOf(const std::vector<std::vector<Cell>> &running) {
  return running.empty() ? 0 : static_cast<int>(running.size()) + 1;
}

int Paginator::capacity() const {
  return length_ - top_ - bottom_ - heightOf(headerLines_) - heightOf(footerLines_);
}

bool Paginator::defineRunning(RunningKind kind, int number, Running running) {
  const int textLines = length_ - top_ - bottom_;
  if (static_cast<int>(layOutRunning(running, page_).size()) + 1 > textLines / 3) return false;
  running_[static_cast<size_t>(kind)][static_cast<size_t>(std::clamp(number, 0, 2))] =
      std::move(running);
  refreshRunning();
  return true;
}

int Paginator::notesReferencedBy(const std::vector<Cell> &line) const {
  return marks_.begunIn(line, waiting_.size(), [&](size_t i) { return waiting_[i].markCells; });
}

// A body line goes on this page when it fits together with the first line
// of every note it refers to (and the rule, when it is the first note);
// otherwise it starts the next page. A page holds at least one body line,
// whatever its notes and running lines take.
bool Paginator::startsNextPage(int notesReferenced) const {
  int need = 1;
  if (notesReferenced > 0) need += notesReferenced + (foot_.empty() ? 1 : 0);
  return !body_.empty() && used() + need > capacity();
}

int Paginator::pageOfNextLine(const std::vector<Cell> &line) const {
  return startsNextPage(notesReferencedBy(line)) ? page_ + 1 : page_;
}

void Paginator::addBodyLine(std::vector<Cell> line) {
  const int marks = notesReferencedBy(line);
  if (startsNextPage(marks)) finishPage();
  marks_.take(line, waiting_.size(), [&](size_t i) { return waiting_[i].markCells; });
  body_.push_back(std::move(line));
  for (int i = 0; i < marks; ++i) {
    WaitingNote note = std::move(waiting_.front());
    waiting_.pop_front();
    std::deque<NoteLine> lines(std::make_move_iterator(note.lines.begin()),
                               std::make_move_iterator(note.lines.end()));
    placeNoteLines(lines, note.ruleColumn, capacity() - used());
    // What does not fit continues at the foot of the next page, after
    // what was carried there before.
    if (carried_.empty()) carriedRuleColumn_ = note.ruleColumn;
    carried_.insert(carried_.end(), std::make_move_iterator(lines.begin()),
                    std::make_move_iterator(lines.end()));
  }
}

// A note's line shows the number of the page on which it is placed, also
// when it continues on a page after its mark's.
void Paginator::placeNoteLines(std::deque<NoteLine> &lines, int ruleColumn, int room) {
  if (!carried_.empty()) return;  // notes keep their order across pages
  if (foot_.empty()) {
    if (room < 2 || lines.empty()) return;
    foot_.push_back({ruleLine(ruleColumn), LineRole::Rule});
    --room;
  }
  const std::string number = std::to_string(page_);
  while (!lines.empty() && room > 0) {
    NoteLine &line = lines.front();
    noteFields_.renumber(line.cells, std::to_string(line.numberedAs), number);
    foot_.push_back({std::move(line.cells), LineRole::Note});
    lines.pop_front();
    --room;
  }
}

// Notes carried from the last page come first at the foot of this one,
// leaving room for at least one body line. At the end of the document the
// page may hold lines already: the notes take no more than it has left.
void Paginator::placeCarriedNotes() {
  if (carried_.empty()) return;
  std::deque<NoteLine> lines;
  lines.swap(carried_);
  placeNoteLines(lines, carriedRuleColumn_, std::max(capacity() - 1, 2) - used());
  carried_.swap(lines);
}

void Paginator::addNote(std::vector<std::vector<Cell>> lines, int ruleColumn, int numberedAs,
                        size_t markCells) {
  WaitingNote note{{}, ruleColumn, markCells};
  note.lines.reserve(lines.size());
  for (auto &line : lines) note.lines.push_back({std::move(line), numberedAs});
  waiting_.push_back(std::move(note));
}

// A page break on a page that holds nothing yet makes no blank page.
void Paginator::pageBreak() {
  if (!pageIsEmpty()) finishPage();
}

void Paginator::finishPage() {
  Sheet sheet;
  sheet.number = page_;
  auto &out = sheet.lines;
  out.resize(static_cast<size_t>(top_));
  // The running lines go to the sheet and on to the line store: they are
  // laid out again for the next page (refreshRunning, below).
  auto &header = headerLines_;
  auto &footer = footerLines_;
  for (auto &l : header) out.push_back({std::move(l), LineRole::Header});
  if (!header.empty()) out.emplace_back();
  for (auto &l : body_) out.push_back({std::move(l), LineRole::Body});
  // The foot area and the footer stand at the bottom of the text lines.
  const int footerHeight = footer.empty() ? 0 : static_cast<int>(footer.size()) + 1;
  const int footStart = length_ - bottom_ - footerHeight - static_cast<int>(foot_.size());
  if (!foot_.empty() || !footer.empty()) {
    while (static_cast<int>(out.size()) < footStart) out.emplace_back();
  }
  for (auto &l : foot_) out.push_back(std::move(l));
  if (!footer.empty()) out.emplace_back();
  for (auto &l : footer) out.push_back({std::move(l), LineRole::Footer});
  while (!out.empty() && out.back().cells.empty()) out.pop_back();
  output_(sheet);
  if (store_ != nullptr) {
    for (SheetLine &line : sheet.lines) store_->giveBack(std::move(line.cells));
  }
  anySheet_ = true;
  ++page_;
  body_.clear();
  foot_.clear();
  refreshRunning();
  placeCarriedNotes();
}

// Notes whose mark never came (a paragraph cut off by the end of the file)
// are set all the same, so that no text is lost.
void Paginator::finish() {
  while (!waiting_.empty()) {
    WaitingNote note = std::move(waiting_.front());
    waiting_.pop_front();
    if (carried_.empty()) carriedRuleColumn_ = note.ruleColumn;
    carried_.insert(carried_.end(), std::make_move_iterator(note.lines.begin()),
                    std::make_move_iterator(note.lines.end()));
  }
  placeCarriedNotes();
  while (!pageIsEmpty() || !carried_.empty() || !anySheet_) finishPage();
}

}  // namespace m11view
