#include "odt_writer.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "odt_generation.h"
#include "odt_model_builder.h"
#include "odt_package.h"
#include "odt_time.h"
#include "odt_xml.h"

namespace m11view {
namespace {

constexpr const char *kMimeType = "application/vnd.oasis.opendocument.text";

// The variable is set but empty in some build environments that mean it
// to be unset.
const char *sourceDateEpoch() {
  const char *value = std::getenv("SOURCE_DATE_EPOCH");
  return value != nullptr && *value != '\0' ? value : nullptr;
}

class OdtWriter final : public OdtModelBuilder {
 public:
  OdtWriter(OutputBuffer &out, const Paper &paper) : out_(out), paper_(paper) {
    packageTime(sourceDateEpoch(), time_, failure_);
  }

  void endDocument(const DocumentEnd &end) override {
    OdtModelBuilder::endDocument(end);
    // The conversions of a batch make their packages at the same time:
    // each has its own generator, XML parts and zip archive in memory,
    // and librevenge, libodfgen and libzip keep no state that one
    // package changes for another (make test-thread checks the batch).
    if (failure_.empty()) writePackage();
  }

  std::string failure() const override { return failure_; }

 private:
  void writePackage() {
    OdtParts parts;
    const OdtSettings settings{
        paper_, OdtMetadata{std::string("m11view ") + M11VIEW_VERSION, time_.iso8601}};
    generateParts(document(), settings, parts);
    document() = OdtDocument{};  // the generator's XML holds it all now
    std::vector<PackageEntry> entries;
    // First and stored, so that the package's type stands at a fixed place.
    entries.push_back({"mimetype", kMimeType, false});
    entries.push_back({"content.xml", parts.content.take()});
    entries.push_back({"styles.xml", parts.styles.take()});
    entries.push_back({"meta.xml", parts.meta.take()});
    entries.push_back({"settings.xml", parts.settings.take()});
    entries.push_back({"META-INF/manifest.xml", parts.manifest.take()});
    std::string zip;
    if (!buildPackage(entries, time_, zip, failure_)) return;
    entries.clear();
    out_.append(zip);
  }

  OutputBuffer &out_;
  Paper paper_;
  PackageTime time_;
  std::string failure_;
};

}  // namespace

std::unique_ptr<DocumentHandler> makeOdtWriter(OutputBuffer &out, const Paper &paper) {
  return std::make_unique<OdtWriter>(out, paper);
}

}  // namespace m11view
