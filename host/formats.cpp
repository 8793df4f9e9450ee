#include "formats.h"

#include "html_format.h"
#include "plain_format.h"
#include "text_format.h"
#include "trace_format.h"

namespace m11view {

std::unique_ptr<DocumentSink> makeFormat(const Options &options, OutputBuffer &out,
                                         const std::string &title) {
  switch (options.format) {
    case Format::Trace: return std::make_unique<TraceFormat>(out, options.answers);
    case Format::Plain: return std::make_unique<PlainFormat>(out);
    case Format::Html: return std::make_unique<HtmlFormat>(out, title, options.showCodes);
    case Format::Text: break;
  }
  return std::make_unique<TextFormat>(out, options.showCodes);
}

}  // namespace m11view
