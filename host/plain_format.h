// --format=plain: the document's text in UTF-8 for search and indexing, one
// line per paragraph, tabs as tab characters, embedded commands left out.
#pragma once

#include <string_view>

#include "document_sink.h"
#include "output_buffer.h"

namespace m11view {

class PlainFormat final : public DocumentSink {
 public:
  explicit PlainFormat(OutputBuffer &out) : out_(out) {}

  void endDocument() override { flushPending(); }
  void endOfRead(int32_t result) override;
  SoEmitChar directEmitChar() const override { return &emitCharDirect; }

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
  void beginSubdocument(int32_t kind, int32_t variant) override;
  int32_t signalBreak(int32_t code, int32_t zero) override;
  void setSectionKind(int32_t) override {}
  void setLineSpacing(int32_t, int32_t, int32_t, int32_t) override {}

 private:
  static void emitCharDirect(int32_t ch, SoUser user1, SoUser user2);
  void character(int32_t ch);
  void put(std::string_view bytes);
  void flushPending();
  void separateFromParagraph();
  void putPendingSeparator(bool nextIsSpace);
  bool lastByteIsSpace() const;

  // Characters gather here before they go to the output buffer: a plain
  // conversion is mostly characters, and this keeps each one a table
  // lookup and a 3-byte copy.
  static constexpr size_t kPendingSize = 16 * 1024;
  OutputBuffer &out_;
  char pending_[kPendingSize];
  size_t pendingUsed_ = 0;
  bool paragraphHasText_ = false;
  bool separatorPending_ = false;  // a subdocument began or ended mid-paragraph
};

}  // namespace m11view
