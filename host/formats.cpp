/*
 * Turns the format chosen in the options into the object that will write the document to the given
 * buffer, so a new format needs a case here.
 */
#include "formats.h"

#include "html_format.h"
#include "json_format.h"
#include "odt_format.h"
#include "plain_format.h"
#include "text_format.h"

namespace m11view {

std::unique_ptr<DocumentHandler> makeView(const Options &options, OutputBuffer &out,
                                          const std::string &title) {
  switch (options.format) {
    case Format::Plain: return std::make_unique<PlainFormat>(out);
    case Format::Html: return std::make_unique<HtmlFormat>(out, title, options.showCodes);
    case Format::Odt: return makeOdtFormat(out, title);
    case Format::Json: return makeJsonFormat(out, title);
    case Format::Text:
    // Trace gets the same TextFormat as Text, code display included.
    case Format::Trace: break;
  }
  return std::make_unique<TextFormat>(out, options.showCodes);
}

}  // namespace m11view
