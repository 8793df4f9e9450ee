#include "flat_odt_writer.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "odt_generation.h"
#include "odt_model_builder.h"
#include "odt_time.h"
#include "odt_xml.h"

namespace m11view {
namespace {

// Set but empty means unset, as for the package.
const char *sourceDateEpoch() {
  const char *value = std::getenv("SOURCE_DATE_EPOCH");
  return value != nullptr && *value != '\0' ? value : nullptr;
}

class FlatOdtWriter final : public OdtModelBuilder {
 public:
  FlatOdtWriter(OutputBuffer &out, const Paper &paper) : out_(out), paper_(paper) {
    packageTime(sourceDateEpoch(), time_, failure_);
  }

  void endDocument(const DocumentEnd &end) override {
    OdtModelBuilder::endDocument(end);
    if (!failure_.empty()) return;
    // librevenge and libodfgen do not say that they may be used from
    // several threads at once: one flat document is generated at a time.
    static std::mutex generating;
    const std::lock_guard<std::mutex> hold(generating);
    writeFlatDocument();
  }

  std::string failure() const override { return failure_; }

 private:
  void writeFlatDocument() {
    const OdtSettings settings{
        paper_, OdtMetadata{std::string("m11view ") + M11VIEW_VERSION, time_.iso8601}};
    XmlPartWriter flat;
    generateFlatXml(document(), settings, flat);
    document() = OdtDocument{};  // the XML holds it all now
    std::string xml = flat.take();
    xml.push_back('\n');
    out_.append(xml);
  }

  OutputBuffer &out_;
  Paper paper_;
  PackageTime time_;
  std::string failure_;
};

}  // namespace

std::unique_ptr<DocumentHandler> makeFlatOdtWriter(OutputBuffer &out, const Paper &paper) {
  return std::make_unique<FlatOdtWriter>(out, paper);
}

}  // namespace m11view
