// --format=text (the default): the document as its fixed-pitch page.
#pragma once

#include "output_buffer.h"
#include "page_builder.h"

namespace m11view {

// Turns the segments, block markers and sheets laid out by the base class into UTF-8 lines
// appended to one output buffer.
class TextWriter final : public PageBuilder {
 public:
  TextWriter(OutputBuffer &out, PageSettings settings)
      : PageBuilder(std::move(settings)), out_(out) {}

 protected:
  void writeSegment(const Segment &segment) override;
  void writeBlockBegin(int32_t kind, int32_t variant, int column) override;
  void writeBlockEnd(int32_t kind, int32_t variant, int column) override;
  void writePageBreak() override;
  // A sheet numbered above 1 with no lines still gets a newline after its form feed.
  void writeSheet(const Sheet &sheet) override;

 private:
  void writeMarker(int column, std::string_view text);

  // Held by reference, so the buffer must outlive the writer.
  OutputBuffer &out_;
};

}  // namespace m11view
