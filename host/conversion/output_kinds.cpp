/*
 * Holds one constant table with a descriptor for each output and looks rows up by enum value or by
 * name. A descriptor carries a function pointer to one of the small factories here, which picks
 * from the options what its writer needs. Callers get references and pointers into the table,
 * which stay valid for the whole run.
 */
#include "output_kinds.h"

#include <array>

#include "flat_odt_writer.h"
#include "html_writer.h"
#include "json_writer.h"
#include "odt_writer.h"
#include "plain_writer.h"
#include "text_writer.h"

namespace m11view {
namespace {

// Turns an unset page length of -1 into the paper's own number of lines; 0 is kept.
PageSettings pageSettings(const Options &options) {
  PageSettings s;
  s.showCodes = options.showCodes;
  s.paper = options.paper;
  s.pageLength = pageLengthOf(options);
  s.date = options.date;
  return s;
}

std::unique_ptr<DocumentHandler> makeText(const Options &options, OutputBuffer &out) {
  return std::make_unique<TextWriter>(out, pageSettings(options));
}
std::unique_ptr<DocumentHandler> makePlain(const Options &, OutputBuffer &out) {
  return std::make_unique<PlainWriter>(out);
}
std::unique_ptr<DocumentHandler> makeHtml(const Options &options, OutputBuffer &out) {
  return std::make_unique<HtmlWriter>(out, pageSettings(options));
}
std::unique_ptr<DocumentHandler> makeOdt(const Options &options, OutputBuffer &out) {
  return makeOdtWriter(out, options.paper);
}
std::unique_ptr<DocumentHandler> makeFodt(const Options &options, OutputBuffer &out) {
  return makeFlatOdtWriter(out, options.paper);
}
std::unique_ptr<DocumentHandler> makeJson(const Options &, OutputBuffer &out) {
  return makeJsonWriter(out);
}

// In the order of the Output enum.
constexpr std::array<OutputKind, 7> kOutputKinds{{
    {Output::Text, "text", "txt", {}, false, false, false, false, makeText},
    {Output::Plain, "plain", "plain.txt", {}, false, false, false, false, makePlain},
    {Output::Html, "html", "html", "an HTML page", false, false, false, false, makeHtml},
    {Output::Trace, "trace", "trace", {}, false, false, false, false, nullptr},
    {Output::Odt, "odt", "odt", "an ODT package", false, true, true, true, makeOdt},
    {Output::Json, "json", "jsonl", {}, true, false, false, false, makeJson},
    {Output::Fodt, "fodt", "fodt", "a flat ODT file", false, false, true, false, makeFodt},
}};

// Catches a row out of place and also a missing last one: the array would fill the gap with a
// zeroed row whose output is Text, 0, which differs from its index 6.
constexpr bool inEnumOrder() {
  for (size_t i = 0; i < kOutputKinds.size(); ++i) {
    if (static_cast<size_t>(kOutputKinds[i].output) != i) return false;
  }
  return true;
}
// Without this, a swapped pair of rows would compile and outputKind() would return the wrong
// descriptor.
static_assert(inEnumOrder(), "kOutputKinds is indexed by Output");

}  // namespace

// Indexes without a bounds check, so the value must be one of the enumerators.
const OutputKind &outputKind(Output output) {
  return kOutputKinds[static_cast<size_t>(output)];
}

// The match is exact and case-sensitive: "html" is found, "HTML" gives null.
const OutputKind *outputKindNamed(std::string_view name) {
  for (const OutputKind &kind : kOutputKinds) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

}  // namespace m11view
