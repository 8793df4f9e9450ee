// What the generator leaves out of the styles that the page views set:
// the space between the header and the body, and between the body (with
// its notes) and the footer, which the page views set as one blank line;
// and footnote numbers that take a column a digit, followed by a space, as
// the page views' marks do. The generator gives headers and footers no
// style of their own and its note styles no font, so these are added to
// styles.xml as it is written.
#pragma once

#include <libodfgen/libodfgen.hxx>

#include <string>

namespace m11view {

// Hands everything on to `out`, adding a header and a footer style to
// every page layout and the page's face to the footnote number styles.
// `fontPoints`: the size of the text, whose face has an advance of six
// tenths of an em.
class PageStyleCompletion final : public OdfDocumentHandler {
 public:
  PageStyleCompletion(OdfDocumentHandler &out, double fontPoints)
      : out_(out), fontPoints_(fontPoints) {}

  void startDocument() override { out_.startDocument(); }
  void endDocument() override { out_.endDocument(); }
  void startElement(const char *name, const librevenge::RVNGPropertyList &attributes) override;
  void endElement(const char *name) override;
  void characters(const librevenge::RVNGString &text) override { out_.characters(text); }

 private:
  void writeSpacing(const char *style, const char *side);
  librevenge::RVNGPropertyList noteNumberProperties(
      const librevenge::RVNGPropertyList &attributes) const;

  OdfDocumentHandler &out_;
  double fontPoints_;
  std::string styleName_;  // of the style:style being written
};

}  // namespace m11view
