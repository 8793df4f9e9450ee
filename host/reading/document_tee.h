// Passes every event of a document to a writer and to a watcher that looks
// on (the conversion library counts the words this way), so that the
// watcher needs no writer of its own. The writer's failure is the tee's.
#pragma once

#include "document_handler.h"

namespace m11view {

class DocumentTee final : public DocumentHandler {
 public:
  DocumentTee(DocumentHandler &writer, DocumentHandler &watcher)
      : writer_(writer), watcher_(watcher) {}

  void beginDocument(const DocumentInfo &info) override {
    writer_.beginDocument(info);
    watcher_.beginDocument(info);
  }
  void endDocument(const DocumentEnd &end) override {
    writer_.endDocument(end);
    watcher_.endDocument(end);
  }
  void beginParagraph(const ParagraphFormat &format) override {
    writer_.beginParagraph(format);
    watcher_.beginParagraph(format);
  }
  void changeFormat(const ParagraphFormat &format) override {
    writer_.changeFormat(format);
    watcher_.changeFormat(format);
  }
  void endParagraph(bool ended) override {
    writer_.endParagraph(ended);
    watcher_.endParagraph(ended);
  }
  void text(std::string_view utf8, uint16_t attributes) override {
    writer_.text(utf8, attributes);
    watcher_.text(utf8, attributes);
  }
  void special(Special kind, int32_t code, uint16_t attributes) override {
    writer_.special(kind, code, attributes);
    watcher_.special(kind, code, attributes);
  }
  void command(std::string_view utf8, int32_t charClass, uint16_t attributes) override {
    writer_.command(utf8, charClass, attributes);
    watcher_.command(utf8, charClass, attributes);
  }
  void beginSubdocument(int32_t kind, int32_t variant) override {
    writer_.beginSubdocument(kind, variant);
    watcher_.beginSubdocument(kind, variant);
  }
  void endSubdocument() override {
    writer_.endSubdocument();
    watcher_.endSubdocument();
  }
  std::string failure() const override { return writer_.failure(); }

 private:
  DocumentHandler &writer_;
  DocumentHandler &watcher_;
};

}  // namespace m11view
