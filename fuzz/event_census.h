// A handler that watches the events every writer gets and keeps what the
// checks of the views measure against: how much the document gave (the
// output of a view is bounded by it), the widest text area of its
// paragraphs as the page views place them, and the text of its runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "document_handler.h"
#include "m11_format.h"
#include "paper.h"
#include "view_harness.h"

namespace m11fuzz {

class EventCensus final : public m11view::DocumentHandler {
 public:
  explicit EventCensus(const m11view::Paper &paper) : paper_(paper) {}

  void beginDocument(const m11view::DocumentInfo &info) override { marginBase_ = info.marginBase; }
  void beginParagraph(const m11view::ParagraphFormat &f) override {
    ++paragraphs_;
    watchFormat(f);
  }
  void changeFormat(const m11view::ParagraphFormat &f) override {
    ++formatChanges_;
    watchFormat(f);
  }
  void endParagraph(bool) override {}
  void text(std::string_view utf8, uint16_t) override {
    characters_ += codePoints(utf8);
    text_.append(utf8);
  }
  void special(m11view::Special, int32_t, uint16_t) override { ++specials_; }
  void command(std::string_view utf8, int32_t, uint16_t) override {
    characters_ += codePoints(utf8);
  }
  void beginSubdocument(int32_t, int32_t) override { ++subdocuments_; }
  void endSubdocument() override {}

  // Everything that can make a line of a page or a record of a view: a
  // character, a special (a field turns into a few characters, a tab into
  // a line of its own), a paragraph, a layout change, a subdocument's two
  // marks.
  uint64_t units() const {
    return characters_ + 8 * specials_ + paragraphs_ + formatChanges_ + 2 * subdocuments_ + 1;
  }
  // The widest line the page views may write: the paper, or the text area
  // of the document when it reaches further.
  int widestLine() const { return std::max(paper_.columns, widestArea_); }
  // The document's text, all runs in order.
  const std::string &text() const { return text_; }

 private:
  // The page views move every paragraph by the shift that puts the first
  // one on the paper (paper.h).
  void watchFormat(const m11view::ParagraphFormat &f) {
    if (!shift_) shift_ = m11view::horizontalShift(paper_, marginBase_, f.marginLeft, f.marginRight);
    const int64_t right = std::max<int64_t>(f.marginLeft, f.marginRight) + *shift_;
    const int64_t column = std::clamp<int64_t>(right / m11_format::kTwipsPerColumn, 0, 400);
    widestArea_ = std::max(widestArea_, static_cast<int>(column));
  }

  m11view::Paper paper_;
  int32_t marginBase_ = 0;
  std::optional<int32_t> shift_;
  int widestArea_ = 0;
  uint64_t characters_ = 0, specials_ = 0, paragraphs_ = 0, formatChanges_ = 0, subdocuments_ = 0;
  std::string text_;
};

}  // namespace m11fuzz
