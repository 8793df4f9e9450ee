/*
 * Provides a handler that drops the text and layout events it is given and reports failure from
 * the start, whatever the document holds.
 */
#include "odt_format.h"

namespace m11view {
namespace {

// Placeholder until the writer lands.
class Unbuilt final : public DocumentHandler {
 public:
  void beginParagraph(const ParagraphFormat &) override {}
  void endParagraph(bool) override {}
  void text(std::string_view, uint16_t) override {}
  void special(Special, int32_t, uint16_t) override {}
  void beginSubdocument(int32_t, int32_t) override {}
  void endSubdocument() override {}
  std::string failure() const override { return "this format is not built yet"; }
};

}  // namespace

// Both arguments are ignored, so nothing reaches the output buffer.
std::unique_ptr<DocumentHandler> makeOdtFormat(OutputBuffer &, const std::string &) {
  return std::make_unique<Unbuilt>();
}

}  // namespace m11view
