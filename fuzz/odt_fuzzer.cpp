// Fuzz target: document bytes through the document reader into the ODT
// writer: the model of the document and the XML parts that the OpenDocument
// generator writes from it (content, styles, meta, settings, manifest),
// without the zip container, which only stores them. The control bytes
// (view_harness.h) choose the paper.
//
// Beyond the sanitizers it checks that every XML part is well-formed XML
// (expat), since an office suite refuses a package with one part that is
// not, and that the parts grow in proportion to what the document gave: a
// paragraph or layout change may bring a paragraph style of its own with
// up to 40 tab stops (a few KB), and a character at most an element of
// its own with its style.
#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "event_census.h"
#include "odt_generation.h"
#include "odt_model_builder.h"
#include "odt_xml.h"
#include "view_harness.h"

namespace {

using namespace m11fuzz;

constexpr uint64_t kXmlBytesPerUnit = 8192;
constexpr uint64_t kXmlBytesBesides = 64 * 1024;  // the fixed styles, meta and manifest

void checkWellFormed(const std::string &xml, const char *part) {
  mustHold(!xml.empty(), "ODT: empty XML part", part);
  XML_Parser parser = XML_ParserCreate("UTF-8");
  mustHold(parser != nullptr, "XML_ParserCreate");
  const XML_Status status = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1);
  std::string detail;
  if (status != XML_STATUS_OK) {
    const auto at = static_cast<size_t>(XML_GetCurrentByteIndex(parser));
    detail = std::string(part) + ": " + XML_ErrorString(XML_GetErrorCode(parser)) + " at byte " +
             std::to_string(at) + ": " + xml.substr(at > 60 ? at - 60 : 0, 160);
  }
  XML_ParserFree(parser);
  mustHold(status == XML_STATUS_OK, "ODT: XML part is not well-formed", detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const ViewInput in = splitInput(data, size);
  EventCensus census(in.control.paper);
  m11view::OdtModelBuilder model;
  TeeHandler tee;
  tee.add(census);
  tee.add(model);
  readInto(in, tee);

  m11view::OdtParts parts;
  const m11view::OdtSettings settings{in.control.paper, {"m11view fuzz", "2026-01-01T00:00:00Z"}};
  m11view::generateParts(model.document(), settings, parts);
  size_t total = 0;
  for (const auto &[xml, part] : {std::pair{&parts.content, "content.xml"},
                                  std::pair{&parts.styles, "styles.xml"},
                                  std::pair{&parts.meta, "meta.xml"},
                                  std::pair{&parts.settings, "settings.xml"},
                                  std::pair{&parts.manifest, "manifest.xml"}}) {
    checkWellFormed(xml->xml(), part);
    total += xml->xml().size();
  }
  mustHold(total <= kXmlBytesPerUnit * census.units() + kXmlBytesBesides,
           "ODT: XML out of proportion to the document", std::to_string(total));
  return 0;
}
