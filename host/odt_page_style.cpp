#include "odt_page_style.h"

#include <cstring>

namespace m11view {

// One line of 12 points, as a length that converts to whole twips.
constexpr const char *kOneLine = "0.1667in";

void PageStyleCompletion::endElement(const char *name) {
  // The header and footer styles close a page layout, after its
  // properties.
  if (std::strcmp(name, "style:page-layout") == 0) {
    writeSpacing("style:header-style", "fo:margin-bottom");
    writeSpacing("style:footer-style", "fo:margin-top");
  }
  out_.endElement(name);
}

// The header or footer is as tall as its lines, plus the one blank line;
// spacing that is not dynamic stays one line whatever the header holds.
void PageStyleCompletion::writeSpacing(const char *style, const char *side) {
  librevenge::RVNGPropertyList p;
  p.insert("fo:min-height", "0in");
  p.insert(side, kOneLine);
  p.insert("style:dynamic-spacing", "false");
  out_.startElement(style, librevenge::RVNGPropertyList());
  out_.startElement("style:header-footer-properties", p);
  out_.endElement("style:header-footer-properties");
  out_.endElement(style);
}

}  // namespace m11view
