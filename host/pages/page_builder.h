// The pages of the text and HTML writers: the document's events gathered into
// runs of one format (segments), laid out by line_layout.h, and either set
// on sheets of paper (paginator.h) with running headers and footers and
// notes at the foot of the page, or, with a page length of 0, written as
// one continuous page with each subdocument marked where it stands (a
// footnote after the line that holds its mark, so that the paragraph's
// lines wrap on around it). The writers implement the write functions.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document_handler.h"
#include "line_layout.h"
#include "paginator.h"
#include "paper.h"

namespace m11view {

struct PageSettings {
  bool showCodes = false;
  Paper paper = kLetter;
  int pageLength = kLetter.lines;  // lines; 0: one continuous page
  std::string date;                // the text of date fields; empty: kDatePlaceholder
};

class PageBuilder : public DocumentHandler {
 public:
  explicit PageBuilder(PageSettings settings);

  void beginDocument(const DocumentInfo &info) override;
  void endDocument(const DocumentEnd &end) override;
  void beginParagraph(const ParagraphFormat &format) override;
  void changeFormat(const ParagraphFormat &format) override;
  void endParagraph(bool ended) override;
  void text(std::string_view utf8, uint16_t attributes) override;
  void special(Special kind, int32_t code, uint16_t attributes) override;
  void command(std::string_view utf8, int32_t charClass, uint16_t attributes) override;
  void beginSubdocument(int32_t kind, int32_t variant) override;
  void endSubdocument() override;

 protected:
  const PageSettings &settings() const { return settings_; }
  bool paged() const { return paginator_.has_value(); }

  // One continuous page.
  virtual void writeSegment(const Segment &segment) = 0;
  virtual void writeBlockBegin(int32_t kind, int32_t variant, int column) = 0;
  virtual void writeBlockEnd(int32_t kind, int32_t variant, int column) = 0;
  virtual void writePageBreak() = 0;
  // Sheets of paper.
  virtual void writeSheet(const Sheet &sheet) = 0;

 private:
  // Where the laid-out text of the open subdocument goes on sheets.
  enum class Destination : uint8_t { Body, Running, Note, MarkedBlock };
  // What the body had gathered when a subdocument began inside it. The
  // text is swapped in and out, so that neither loses the room it has
  // grown (a document with a comment in every paragraph would otherwise
  // grow the paragraph's arrays anew each time).
  struct SavedBody {
    ParagraphText text;
    bool firstLineOfParagraph;
  };

  // Makes room for one more item of the paragraph: a paragraph too long to
  // hold is laid out in pieces, cut before a space where it can be.
  void makeRoom(bool atSpace);
  void addText(std::string_view utf8, CellKind kind, uint16_t attributes);
  void adoptFormat(const ParagraphFormat &format);
  // Lays out what has gathered; called before anything that changes the
  // layout and at the end of every paragraph.
  void flushSegment();
  void deliver(Segment segment);
  void addBodyLines(Segment &segment);
  // Lays out the gathered text, which holds a page-number field, and sets
  // its lines on the sheets.
  void addNumberedBodyLines();
  int markColumn(size_t width) const;
  void addMarkerLine(std::string_view marker);

  void beginOnSheets(int32_t kind, int32_t variant);
  void endOnSheets();
  void beginFootnote();
  void endFootnote();
  // Back to the body's text after a subdocument.
  void resumeBody();
  // One continuous page: the segment's lines, each footnote whose mark a
  // line holds written after that line.
  void writeWithNotes(Segment &segment);
  // A footnote on one continuous page: its runs of one format, each
  // written with its own format as the body's are, and its page breaks,
  // in order.
  struct NotePart {
    ParagraphFormat format;
    Segment lines;  // its format is set when it is written
    bool pageBreak;
  };
  struct NoteBlock {
    std::vector<NotePart> parts;
    int32_t variant;
    size_t markCells;
  };
  void writeNote(NoteBlock &note);

  PageSettings settings_;
  LineStore lineStore_;  // the lines written, whose room the next lines take
  int32_t marginBase_ = 0;
  std::optional<int32_t> shift_;  // decided by the first paragraph
  ParagraphFormat format_;
  ParagraphText text_;
  bool firstLineOfParagraph_ = true;
  bool paragraphHasOutput_ = false;
  bool blockOpen_ = false;
  int32_t blockKind_ = 0, blockVariant_ = 0;

  Destination destination_ = Destination::Body;
  int noteCount_ = 0;
  size_t noteMarkCells_ = 0;  // of the open note's mark
  std::vector<std::vector<Cell>> noteLines_;  // on sheets, of the open note
  // One continuous page: the open note, and the notes whose mark is in
  // text not yet written.
  std::vector<NotePart> noteParts_;
  std::deque<NoteBlock> notesAfterTheirMark_;
  NoteMarkReader marks_;

  // Sheets only.
  std::optional<Paginator> paginator_;
  SavedBody saved_{};
  Running running_;
  int noteRuleColumn_ = 0;
};

}  // namespace m11view
