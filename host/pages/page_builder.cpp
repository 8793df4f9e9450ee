#include "page_builder.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "block_markers.h"
#include "utf8.h"

namespace m11view {
namespace {

// A paragraph is laid out when it ends, so its text is held until then. A
// paragraph of megabytes (a damaged or generated file) is laid out in
// pieces instead, cut at a space where it can be, so that memory stays
// bounded; only the line before each cut then misses its justification.
constexpr size_t kSegmentItemsBeforeCut = 64 * 1024;
constexpr size_t kSegmentItemsHardCut = 4 * kSegmentItemsBeforeCut;

int32_t shifted(int32_t position, int32_t shift) {
  const int64_t p = int64_t{position} + shift;
  return static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

// The number of a header or footer: variant 3 is number 1, variant 1
// number 2, anything else none (0).
int runningNumber(int32_t variant) {
  const std::string_view n = subdocumentNumber(variant);
  return n.empty() ? 0 : n[0] - '0';
}

// A footnote's number as its reference mark: superscript digits.
std::u32string superscript(int number) {
  static constexpr char32_t kDigits[] = {U'⁰', U'¹', U'²', U'³', U'⁴',
                                         U'⁵', U'⁶', U'⁷', U'⁸', U'⁹'};
  std::u32string out;
  for (char c : std::to_string(number)) out.push_back(kDigits[c - '0']);
  return out;
}

// Whether `lines` begin with the lines `placed`.
bool startsWith(const std::vector<std::vector<Cell>> &lines,
                const std::vector<std::vector<Cell>> &placed) {
  return lines.size() >= placed.size() && std::equal(placed.begin(), placed.end(), lines.begin());
}

// How many page-number fields the lines placed so far hold, each field the
// digits its number gave it; a field that a word too long for its line
// cut in two counts where it begins.
class FieldCounter {
 public:
  size_t placed() const { return next_ + (partial_ > 0 ? 1 : 0); }
  // The digits of the field placed in part that the next line holds.
  size_t restOfCutField(const std::vector<std::string> &numbers) const {
    return partial_ > 0 && next_ < numbers.size() ? numbers[next_].size() - partial_ : 0;
  }
  void count(const std::vector<Cell> &line, const std::vector<std::string> &numbers) {
    size_t cells = static_cast<size_t>(std::count_if(
        line.begin(), line.end(), [](const Cell &c) { return c.kind == CellKind::PageNumber; }));
    while (cells > 0 && next_ < numbers.size()) {
      const size_t rest = numbers[next_].size() - partial_;
      if (cells < rest) {
        partial_ += cells;
        return;
      }
      cells -= rest;
      partial_ = 0;
      ++next_;
    }
  }

 private:
  size_t next_ = 0;     // the first field not placed whole
  size_t partial_ = 0;  // of its digits, those placed
};

std::vector<Cell> markerCells(int column, std::string_view marker) {
  std::vector<Cell> line(static_cast<size_t>(std::max(column, 0)), kBlankCell);
  for (size_t at = 0; at < marker.size();) {
    line.push_back(Cell{nextUtf8(marker, at), CellKind::Text, 0});
  }
  return line;
}

}  // namespace

PageBuilder::PageBuilder(PageSettings settings) : settings_(std::move(settings)) {
  if (settings_.pageLength > 0) {
    paginator_.emplace(
        settings_.pageLength, [this](const Sheet &sheet) { writeSheet(sheet); }, &lineStore_);
  }
}

void PageBuilder::beginDocument(const DocumentInfo &info) { marginBase_ = info.marginBase; }

void PageBuilder::makeRoom(bool atSpace) {
  const size_t items = text_.itemCount();
  if ((items >= kSegmentItemsBeforeCut && atSpace) || items >= kSegmentItemsHardCut) {
    flushSegment();
  }
}

// Document text: a space is where a line may break. Codes and fields are
// glyphs throughout, their spaces included. What of a run comes before the
// cut could (every character takes at least a byte) is added whole; from
// there on, one character at a time until the cut has been made, after
// which the rest is added whole again.
void PageBuilder::addText(std::string_view utf8, CellKind kind, uint16_t attributes) {
  while (!utf8.empty()) {
    const size_t items = text_.itemCount();
    size_t whole = items < kSegmentItemsBeforeCut ? kSegmentItemsBeforeCut - items : 0;
    if (whole >= utf8.size()) {
      text_.addCharacters(utf8, kind, attributes);
      return;
    }
    while (whole > 0 && isContinuation(static_cast<unsigned char>(utf8[whole]))) --whole;
    text_.addCharacters(utf8.substr(0, whole), kind, attributes);
    utf8.remove_prefix(whole);
    size_t next = 0;
    const char32_t ch = nextUtf8(utf8, next);
    next = std::min(next, utf8.size());  // a character cut short ends the run
    makeRoom(ch == U' ' && kind == CellKind::Text);
    text_.addCharacters(utf8.substr(0, next), kind, attributes);
    utf8.remove_prefix(next);
  }
}

// Every paragraph is moved by the amount that puts the first one on the
// paper (paper.h).
void PageBuilder::adoptFormat(const ParagraphFormat &format) {
  format_ = format;
  if (!shift_) {
    shift_ = horizontalShift(settings_.paper, marginBase_, format.marginLeft, format.marginRight);
  }
  format_.marginLeft = shifted(format_.marginLeft, *shift_);
  format_.marginRight = shifted(format_.marginRight, *shift_);
}

void PageBuilder::flushSegment() {
  if (text_.empty()) return;
  if (paged() && destination_ == Destination::Running) {
    running_.push_back({format_, text_, firstLineOfParagraph_, false});
  } else if (paged() && destination_ != Destination::Note && text_.hasPageNumber()) {
    addNumberedBodyLines();
  } else {
    const std::string number = paged() && text_.hasPageNumber()
                                   ? std::to_string(paginator_->pageNumber())
                                   : std::string(kPageNumberPlaceholder);
    deliver(layoutSegment(text_, format_, firstLineOfParagraph_, number, &lineStore_));
  }
  text_.clear();
  firstLineOfParagraph_ = false;
  paragraphHasOutput_ = true;
}

// The segment's lines are moved on to the page, not copied.
void PageBuilder::deliver(Segment segment) {
  if (destination_ == Destination::Note && !paged()) {
    noteParts_.push_back({*segment.format, std::move(segment), false});
    return;
  }
  if (destination_ == Destination::Note) {
    for (auto &line : segment.lines) {
      noteLines_.push_back(std::move(line));
      noteLines_.insert(noteLines_.end(), static_cast<size_t>(segment.blankLinesAfterEachLine), {});
    }
    return;
  }
  if (!paged()) {
    writeWithNotes(segment);
    return;
  }
  switch (destination_) {
    case Destination::Body:
    case Destination::MarkedBlock: addBodyLines(segment); break;
    case Destination::Note:
    case Destination::Running: break;  // kept unlaid by flushSegment
  }
}

void PageBuilder::writeWithNotes(Segment &segment) {
  Segment piece{segment.format, {}, segment.blankLinesAfterEachLine};
  const auto writePiece = [&] {
    if (piece.lines.empty()) return;
    writeSegment(piece);
    for (auto &line : piece.lines) lineStore_.giveBack(std::move(line));
    piece.lines.clear();
  };
  for (auto &line : segment.lines) {
    const int marks = marks_.take(line, notesAfterTheirMark_.size(),
                                  [&](size_t i) { return notesAfterTheirMark_[i].markCells; });
    piece.lines.push_back(std::move(line));
    for (int i = 0; i < marks && !notesAfterTheirMark_.empty(); ++i) {
      writePiece();
      writeNote(notesAfterTheirMark_.front());
      notesAfterTheirMark_.pop_front();
    }
  }
  writePiece();
}

void PageBuilder::writeNote(NoteBlock &note) {
  const int32_t v = note.variant;
  writeBlockBegin(kFootnoteKind, v, markColumn(blockBeginMarker(kFootnoteKind, v).size()));
  for (NotePart &part : note.parts) {
    if (part.pageBreak) {
      writePageBreak();
      continue;
    }
    part.lines.format = &part.format;
    writeSegment(part.lines);
    for (auto &line : part.lines.lines) lineStore_.giveBack(std::move(line));
  }
  writeBlockEnd(kFootnoteKind, v, markColumn(blockEndMarker(kFootnoteKind, v).size()));
}

void PageBuilder::addBodyLines(Segment &segment) {
  for (auto &line : segment.lines) {
    paginator_->addBodyLine(std::move(line));
    for (int i = 0; i < segment.blankLinesAfterEachLine; ++i) paginator_->addBodyLine({});
  }
}

// A body line's page-number fields show the page on which the paginator
// places the line, which may be the next one. The text is laid out with
// the number of the page at hand for every field; when a line goes on
// another page, the fields from that line on take its number: set into the
// lines as they stand where the number keeps its width, else by laying out
// the text again with the fields placed before keeping theirs, so that the
// lines still wrap before the right margin. The lines placed before stay
// as they are; the new layout breaks them in the same places, being the
// same text up to them (where it does not, the line keeps its place and
// takes the wider number).
void PageBuilder::addNumberedBodyLines() {
  std::string ahead = std::to_string(paginator_->pageNumber());  // of the fields not placed
  std::vector<std::string> numbers(text_.pageNumberCount(), ahead);
  const auto layOut = [&] {
    return layoutSegment(text_.withPageNumbers(numbers), format_, firstLineOfParagraph_,
                         kPageNumberPlaceholder, &lineStore_);
  };
  Segment segment = layOut();
  std::vector<std::vector<Cell>> placed;
  FieldCounter fields;
  for (size_t i = 0; i < segment.lines.size(); ++i) {
    const std::string page = std::to_string(paginator_->pageOfNextLine(segment.lines[i]));
    if (page != ahead && hasPageNumber(segment.lines[i])) {
      std::fill(numbers.begin() + static_cast<long>(fields.placed()), numbers.end(), page);
      Segment again = page.size() != ahead.size() ? layOut() : Segment{};
      if (again.lines.size() > i && startsWith(again.lines, placed)) {
        segment.lines.swap(again.lines);
      } else {
        PageFieldRenumbering renumbering;
        renumbering.continueCutField(fields.restOfCutField(numbers));
        for (size_t j = i; j < segment.lines.size(); ++j) renumbering.renumber(segment.lines[j], ahead, page);
      }
      ahead = page;
    }
    fields.count(segment.lines[i], numbers);
    placed.push_back(segment.lines[i]);
    paginator_->addBodyLine(std::move(segment.lines[i]));
    for (int b = 0; b < segment.blankLinesAfterEachLine; ++b) paginator_->addBodyLine({});
  }
}

// A mark of the writer's own (a block's marker line, the rule above the
// notes) starts at the left margin, moved left as far as it takes to end on
// the paper, or within the text area where that reaches further: a margin
// near the paper's edge would otherwise put it beyond the edge.
int PageBuilder::markColumn(size_t width) const {
  const int limit = std::max(settings_.paper.columns, columnOf(format_.marginRight));
  const int room = std::max(limit - static_cast<int>(width), 0);
  return std::min(leftMarginColumn(format_), room);
}

void PageBuilder::addMarkerLine(std::string_view marker) {
  paginator_->addBodyLine(markerCells(markColumn(marker.size()), marker));
}

void PageBuilder::beginParagraph(const ParagraphFormat &format) {
  adoptFormat(format);
  firstLineOfParagraph_ = true;
  paragraphHasOutput_ = false;
}

// The text before the change keeps the layout it was written with.
void PageBuilder::changeFormat(const ParagraphFormat &format) {
  flushSegment();
  adoptFormat(format);
}

void PageBuilder::text(std::string_view utf8, uint16_t attributes) {
  addText(utf8, CellKind::Text, attributes);
}

void PageBuilder::command(std::string_view utf8, int32_t, uint16_t attributes) {
  if (settings_.showCodes) addText(utf8, CellKind::Code, attributes);
}

void PageBuilder::special(Special kind, int32_t code, uint16_t attributes) {
  switch (kind) {
    case Special::Tab:
      makeRoom(false);
      text_.addTab();
      break;
    case Special::PageNumber:
      makeRoom(false);
      text_.addPageNumber(attributes);
      break;
    case Special::Date:
      addText(settings_.date.empty() ? kDatePlaceholder : std::string_view(settings_.date),
              CellKind::Field, attributes);
      break;
    case Special::NonBreakingSpace:
      makeRoom(false);
      text_.addGlyph(Cell{U' ', CellKind::Text, attributes});
      break;
    case Special::SoftHyphen:
      makeRoom(false);
      text_.addSoftHyphen();
      break;
    case Special::PageBreak:
      flushSegment();
      if (!paged() && destination_ == Destination::Note) {
        noteParts_.push_back({format_, {}, true});
      } else if (!paged()) {
        writePageBreak();
      } else if (destination_ == Destination::Body) {
        paginator_->pageBreak();
      }
      paragraphHasOutput_ = true;
      break;
    case Special::Unknown:
      if (settings_.showCodes) {
        addText("[special " + std::to_string(code) + "]", CellKind::Code, attributes);
      }
      break;
  }
}

void PageBuilder::beginSubdocument(int32_t kind, int32_t variant) {
  blockOpen_ = true;
  blockKind_ = kind;
  blockVariant_ = variant;
  if (kind == kFootnoteKind) {
    beginFootnote();
    return;
  }
  if (paged()) {
    beginOnSheets(kind, variant);
    return;
  }
  flushSegment();
  writeBlockBegin(kind, variant, markColumn(blockBeginMarker(kind, variant).size()));
  firstLineOfParagraph_ = true;
  paragraphHasOutput_ = true;
}

void PageBuilder::endSubdocument() {
  if (destination_ == Destination::Note) {
    endFootnote();
  } else if (paged()) {
    endOnSheets();
  } else {
    flushSegment();
    writeBlockEnd(blockKind_, blockVariant_,
                  markColumn(blockEndMarker(blockKind_, blockVariant_).size()));
    paragraphHasOutput_ = true;
  }
  blockOpen_ = false;
}

// On sheets, a header or footer is kept to be set on every page; a comment
// is shown where it stands, marked, since it is not printed.
void PageBuilder::beginOnSheets(int32_t kind, int32_t) {
  flushSegment();
  saved_.text.clear();
  saved_.firstLineOfParagraph = firstLineOfParagraph_;
  if (kind == kHeaderKind || kind == kFooterKind) {
    destination_ = Destination::Running;
    running_.clear();
  } else {
    destination_ = Destination::MarkedBlock;
    addMarkerLine(blockBeginMarker(blockKind_, blockVariant_));
  }
  firstLineOfParagraph_ = true;
  paragraphHasOutput_ = true;
}

// A footnote leaves its reference mark in the text, which the note's own
// text begins with, and is set apart from it (endFootnote).
void PageBuilder::beginFootnote() {
  const std::u32string mark = superscript(++noteCount_);
  noteMarkCells_ = mark.size();
  for (char32_t c : mark) {
    makeRoom(false);
    text_.addGlyph(Cell{c, CellKind::NoteMark, 0});
  }
  std::swap(saved_.text, text_);
  saved_.firstLineOfParagraph = firstLineOfParagraph_;
  text_.clear();
  for (char32_t c : mark) text_.addGlyph(Cell{c, CellKind::Text, 0});
  text_.addSpace(kBlankCell);
  destination_ = Destination::Note;
  noteLines_.clear();
  noteParts_.clear();
  noteRuleColumn_ = markColumn(kNoteRuleLength);
  firstLineOfParagraph_ = true;
  paragraphHasOutput_ = true;
}

// On sheets the note goes to the foot of the page of its mark; on one
// continuous page, after the line that holds its mark.
void PageBuilder::endFootnote() {
  flushSegment();
  if (paged()) {
    paginator_->addNote(std::move(noteLines_), noteRuleColumn_, paginator_->pageNumber(),
                        noteMarkCells_);
  } else {
    notesAfterTheirMark_.push_back({std::move(noteParts_), blockVariant_, noteMarkCells_});
  }
  noteLines_.clear();
  noteParts_.clear();
  resumeBody();
}

void PageBuilder::endOnSheets() {
  flushSegment();
  switch (destination_) {
    case Destination::Running: {
      const RunningKind kind = blockKind_ == kHeaderKind ? RunningKind::Header : RunningKind::Footer;
      if (!paginator_->defineRunning(kind, runningNumber(blockVariant_), running_)) {
        // Too tall to repeat on every page: shown once, here, marked.
        addMarkerLine(blockBeginMarker(blockKind_, blockVariant_));
        const std::string numberedAs = std::to_string(paginator_->pageNumber());
        PageFieldRenumbering renumbering;
        for (auto &line : layOutRunning(running_, paginator_->pageNumber(), &lineStore_)) {
          renumbering.renumber(line, numberedAs, std::to_string(paginator_->pageOfNextLine(line)));
          paginator_->addBodyLine(std::move(line));
        }
        addMarkerLine(blockEndMarker(blockKind_, blockVariant_));
      }
      running_.clear();
      break;
    }
    case Destination::MarkedBlock: addMarkerLine(blockEndMarker(blockKind_, blockVariant_)); break;
    case Destination::Note:
    case Destination::Body: break;
  }
  resumeBody();
}

void PageBuilder::resumeBody() {
  destination_ = Destination::Body;
  std::swap(text_, saved_.text);
  saved_.text.clear();
  firstLineOfParagraph_ = saved_.firstLineOfParagraph;
  paragraphHasOutput_ = true;
}

// An empty paragraph is an empty line; text that the end of the document
// cut off makes none when there is nothing of it to show.
void PageBuilder::endParagraph(bool ended) {
  if (!text_.empty()) {
    flushSegment();
  } else if (!paragraphHasOutput_ && ended) {
    if (paged() && destination_ == Destination::Running) {
      running_.push_back({format_, {}, true, true});
    } else {
      deliver(Segment{&format_, {{}}, blankLinesFor(format_.lineSpacing)});
    }
  }
  firstLineOfParagraph_ = true;
  paragraphHasOutput_ = false;
}

void PageBuilder::endDocument(const DocumentEnd &) {
  flushSegment();
  if (blockOpen_) endSubdocument();
  flushSegment();
  // Notes whose mark was cut off with its text are written all the same.
  for (; !notesAfterTheirMark_.empty(); notesAfterTheirMark_.pop_front()) {
    writeNote(notesAfterTheirMark_.front());
  }
  if (paged()) paginator_->finish();
}

}  // namespace m11view
