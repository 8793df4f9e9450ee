// --format=html: one standalone HTML5 page (inline CSS, no script, nothing
// fetched) showing the fixed-pitch page in a monospace font, attributes as
// classes and subdocuments as marked blocks.
#pragma once

#include <string>

#include "output_buffer.h"
#include "page_builder.h"

namespace m11view {

class HtmlWriter final : public PageBuilder {
 public:
  HtmlWriter(OutputBuffer &out, PageSettings settings)
      : PageBuilder(std::move(settings)), out_(out) {}

  void beginDocument(const DocumentInfo &info) override;
  void endDocument(const DocumentEnd &end) override;

 protected:
  void writeSegment(const Segment &segment) override;
  void writeBlockBegin(int32_t kind, int32_t variant, int column) override;
  void writeBlockEnd(int32_t kind, int32_t variant, int column) override;
  void writePageBreak() override;
  void writeSheet(const Sheet &sheet) override;

 private:
  void writeMarker(int column, std::string_view marker);

  OutputBuffer &out_;
};

// Appends one line of the page as a div of class "l" and `role`, its cells
// escaped and in spans of their classes.
void appendHtmlLine(std::string &out, const std::vector<Cell> &line, std::string_view role = {});

// Appends `text` (UTF-8) with the characters that HTML gives a meaning to
// escaped.
void appendEscaped(std::string &out, std::string_view text);

}  // namespace m11view
