/*
 * Picks the handler that will receive a document's events and write them to the output buffer. The
 * page-based views get settings copied from the options, the ODT ones only the paper.
 */
#include "formats.h"

#include "html_format.h"
#include "json_format.h"
#include "odt_flat_format.h"
#include "odt_format.h"
#include "plain_format.h"
#include "text_format.h"

namespace m11view {

namespace {

// A negative page length is replaced by the paper's line count here, while 0 passes through as one
// continuous page.
PageSettings pageSettings(const Options &options) {
  PageSettings s;
  s.showCodes = options.showCodes;
  s.paper = options.paper;
  s.pageLength = pageLengthOf(options);
  s.date = options.date;
  return s;
}

}  // namespace

std::unique_ptr<DocumentHandler> makeView(const Options &options, OutputBuffer &out,
                                          const std::string &title) {
  switch (options.format) {
    case Format::Plain: return std::make_unique<PlainFormat>(out);
    case Format::Html: return std::make_unique<HtmlFormat>(out, title, pageSettings(options));
    case Format::Odt: return makeOdtFormat(out, options.paper);
    case Format::Fodt: return makeFlatOdtFormat(out, options.paper);
    case Format::Json: return makeJsonFormat(out, title);
    case Format::Text:
    case Format::Trace: break;
  }
  // Text and Trace both leave the switch and end here, so the function still returns a handler for
  // them.
  return std::make_unique<TextFormat>(out, pageSettings(options));
}

}  // namespace m11view
