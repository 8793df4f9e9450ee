// Drives a librevenge text interface (the ODT generator) from a gathered
// document: one page style with the document's headers and footers, then
// the body with its footnotes and comments where they stand.
#pragma once

#include <librevenge/librevenge.h>

#include <string>

#include "odt_model.h"
#include "odt_xml.h"
#include "paper.h"

namespace m11view {

struct OdtMetadata {
  std::string generator;  // "m11view 1.0.0"
  std::string date;       // ISO 8601, the creation and the modification date
};

struct OdtSettings {
  Paper paper = kLetter;
  OdtMetadata metadata;
};

// Empties the paragraphs of the body, footnotes and comments as they go to
// the generator, which keeps its own copy.
void generateOdt(OdtDocument &document, const OdtSettings &settings,
                 librevenge::RVNGTextInterface &generator);

// The XML parts of a package, in its order; the manifest lists them.
struct OdtParts {
  XmlPartWriter content, styles, meta, settings, manifest;
};

// Runs libodfgen's generator over `document` into the five parts.
void generateParts(OdtDocument &document, const OdtSettings &settings, OdtParts &parts);

// Runs libodfgen's generator over `document` into one flat OpenDocument
// (office:document) with the same styles, metadata and content as the
// package's parts.
void generateFlatXml(OdtDocument &document, const OdtSettings &settings, XmlPartWriter &flat);

}  // namespace m11view
