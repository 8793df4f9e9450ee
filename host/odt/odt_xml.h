// Text on its way into the XML parts of an ODT package. XML 1.0 cannot
// carry every character, and one that it cannot carry makes an office
// suite refuse the whole file, so nothing reaches the XML unchecked: the
// text given to the generator is made carriable first, and the writer of
// the XML streams escapes markup and checks again.
#pragma once

#include <libodfgen/libodfgen.hxx>

#include <string>
#include <string_view>

namespace m11view {

inline constexpr std::string_view kReplacementCharacter = "\uFFFD";

// `text` with every character that an ODT paragraph cannot hold as text
// replaced by U+FFFD: broken UTF-8, control characters (tabs and line ends
// have elements of their own), U+FFFE and U+FFFF.
std::string xmlCarriable(std::string_view text);

// Appends `text` as XML character data or an attribute value: markup
// characters escaped, and anything that xmlCarriable replaces replaced.
void appendXmlEscaped(std::string &out, std::string_view text);

// One XML part of the package, written as the generator calls it.
class XmlPartWriter final : public OdfDocumentHandler {
 public:
  void startDocument() override;
  void endDocument() override {}
  void startElement(const char *name, const librevenge::RVNGPropertyList &attributes) override;
  void endElement(const char *name) override;
  void characters(const librevenge::RVNGString &text) override;

  const std::string &xml() const { return xml_; }
  // Gives the text away; the writer is empty afterwards.
  std::string take() { return std::move(xml_); }

 private:
  void closeStartTag();

  std::string xml_;
  bool startTagOpen_ = false;  // "<name ..." written, its '>' not yet
};

}  // namespace m11view
