#include "odt_page_style.h"

#include <cstring>

#include "odt_font.h"

namespace m11view {
namespace {

// One line of 12 points, as a length that converts to whole twips.
constexpr const char *kOneLine = "0.1667in";

// The generator's styles of a footnote's number: in the body, and before
// the note's text.
bool isNoteNumberStyle(const std::string &name) {
  return name == "Footnote_anchor" || name == "Footnote_Symbol";
}

std::string attribute(const librevenge::RVNGPropertyList &attributes, const char *name) {
  return attributes[name] != nullptr ? attributes[name]->getStr().cstr() : "";
}

}  // namespace

void PageStyleCompletion::startElement(const char *name,
                                       const librevenge::RVNGPropertyList &attributes) {
  if (std::strcmp(name, "style:style") == 0) styleName_ = attribute(attributes, "style:name");
  if (std::strcmp(name, "style:text-properties") == 0 && isNoteNumberStyle(styleName_)) {
    out_.startElement(name, noteNumberProperties(attributes));
    return;
  }
  // The page views set a space between a note's mark and its text.
  if (std::strcmp(name, "text:notes-configuration") == 0 &&
      attribute(attributes, "text:note-class") == "footnote") {
    librevenge::RVNGPropertyList p(attributes);
    p.insert("style:num-suffix", " ");
    out_.startElement(name, p);
    return;
  }
  out_.startElement(name, attributes);
}

void PageStyleCompletion::endElement(const char *name) {
  if (std::strcmp(name, "style:style") == 0) styleName_.clear();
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

// A superscript number in the page's face and size, each digit spaced out
// to a column of the page, as the page views' marks are.
librevenge::RVNGPropertyList PageStyleCompletion::noteNumberProperties(
    const librevenge::RVNGPropertyList &attributes) const {
  constexpr double kSuperscriptSize = 0.58;
  const double column = fontPoints_ * kFaceAdvance;
  librevenge::RVNGPropertyList p(attributes);
  p.insert("style:text-position", "super 58%");
  p.insert("style:font-name", kFontFace);
  p.insert("fo:font-size", fontPoints_, librevenge::RVNG_POINT);
  p.insert("fo:letter-spacing", column * (1 - kSuperscriptSize), librevenge::RVNG_POINT);
  return p;
}

}  // namespace m11view
