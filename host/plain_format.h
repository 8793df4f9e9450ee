// --format=plain: the document's text in UTF-8 for search and indexing, one
// line per paragraph, tabs as tab characters, embedded commands left out.
#pragma once

#include "document_sink.h"
#include "output_buffer.h"

namespace m11view {

class PlainFormat final : public DocumentSink {
 public:
  explicit PlainFormat(OutputBuffer &out) : out_(out) {}

  void endOfRead(int32_t result) override;

  void emitChar(int32_t ch) override;
  void emitCharClass(int32_t ch, int32_t cls) override;
  void emitSpecial(int32_t code, int32_t one) override;
  void setAttribute(int32_t, int32_t) override {}
  void setAlignment(int32_t) override {}
  void setIndents(int32_t, int32_t, int32_t) override {}
  void beginTabList() override {}
  void endTabList() override {}
  void addTabStop(const TabStop &) override {}
  void setMargins(int32_t, int32_t) override {}
  void beginSubdocument(int32_t, int32_t) override {}
  int32_t signalBreak(int32_t code, int32_t zero) override;
  void setSectionKind(int32_t) override {}
  void setLineSpacing(int32_t, int32_t, int32_t, int32_t) override {}

 private:
  void character(int32_t ch);

  OutputBuffer &out_;
  bool paragraphHasText_ = false;
};

}  // namespace m11view
