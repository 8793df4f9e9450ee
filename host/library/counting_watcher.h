// Counts what the JSON Lines summary counts, by the same counter and on the
// same events as the JSON writer, whatever the output: it looks on beside
// the writer (document_tee.h).
#pragma once

#include "document_handler.h"
#include "json_statistics.h"

namespace m11convert {

class CountingWatcher final : public m11view::DocumentHandler {
 public:
  void beginParagraph(const m11view::ParagraphFormat &) override {}
  void endParagraph(bool) override { counter_.endParagraph(); }
  void text(std::string_view utf8, uint16_t attributes) override { counter_.text(utf8, attributes); }
  void special(m11view::Special kind, int32_t, uint16_t) override { counter_.special(kind); }
  void beginSubdocument(int32_t kind, int32_t) override { counter_.beginSubdocument(kind); }
  void endSubdocument() override { counter_.separateWords(); }

  const m11view::TextStatistics &statistics() const { return counter_.statistics(); }

 private:
  m11view::StatisticsCounter counter_;
};

}  // namespace m11convert
