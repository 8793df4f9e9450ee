// What the generator leaves out of a page style: the space between the
// header and the body, and between the body (with its notes) and the
// footer, which the page views set as one blank line. The generator gives
// headers and footers no style of their own, so these are added to
// styles.xml as it is written.
#pragma once

#include <libodfgen/libodfgen.hxx>

namespace m11view {

// Hands everything on to `out`, adding a header and a footer style to
// every page layout.
class PageStyleCompletion final : public OdfDocumentHandler {
 public:
  explicit PageStyleCompletion(OdfDocumentHandler &out) : out_(out) {}

  void startDocument() override { out_.startDocument(); }
  void endDocument() override { out_.endDocument(); }
  void startElement(const char *name, const librevenge::RVNGPropertyList &attributes) override {
    out_.startElement(name, attributes);
  }
  void endElement(const char *name) override;
  void characters(const librevenge::RVNGString &text) override { out_.characters(text); }

 private:
  void writeSpacing(const char *style, const char *side);

  OdfDocumentHandler &out_;
};

}  // namespace m11view
