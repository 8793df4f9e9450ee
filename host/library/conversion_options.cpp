/*
 * Turns the options struct of the C interface into the settings a conversion runs with. The
 * caller's fields are first laid over a default m11_options, so the checks that follow read one
 * complete struct even when the caller passed NULL. Each value is then checked and stored in turn,
 * and the first one refused ends the work with a message.
 */
#include "conversion_options.h"

#include <cstring>

#include "option_rules.h"
#include "paper.h"
#include "sized_struct.h"

namespace m11convert {
namespace {

// Fields are taken one by one because the caller's struct may be smaller than this one. A new
// option needs its own line here, or its default is used whatever the caller sets.
m11_options optionsWithDefaults(const m11_options *caller) {
  m11_options o;
  m11_options_init(&o);
  if (caller == nullptr) return o;
  const auto take = [&](auto member) { takeField(caller, o, member); };
  take(&m11_options::output);
  take(&m11_options::paper);
  take(&m11_options::page_length);
  take(&m11_options::show_codes);
  take(&m11_options::strict);
  take(&m11_options::date);
  take(&m11_options::answers);
  take(&m11_options::title);
  take(&m11_options::max_odt_size);
  take(&m11_options::count);
  take(&m11_options::heading);
  take(&m11_options::output_name);
  take(&m11_options::digest);
  return o;
}

// The int that a C caller put in an enum of the interface, read as its
// bytes: a C enum holds any int, and loading a value that names no
// enumerator as the enum type itself is undefined in C++.
template <typename Enum>
int rawValueOf(const Enum &value) {
  // The memcpy below reads sizeof(int) bytes from the enum, so a narrower enum would be read past
  // its end.
  static_assert(sizeof(Enum) == sizeof(int), "the interface's enums are ints in C");
  int raw = 0;
  std::memcpy(&raw, &value, sizeof raw);
  return raw;
}

// Leaves `out` as it was when the value names no known paper.
bool paperOf(const m11_paper &paper, m11view::Paper &out) {
  const auto raw = rawValueOf(paper);
  if (raw == M11_PAPER_LETTER) {
    out = m11view::kLetter;
  } else if (raw == M11_PAPER_A4) {
    out = m11view::kA4;
  } else {
    return false;
  }
  return true;
}

// Constructing a std::string from a null pointer is undefined; here NULL and "" both come out as
// empty, meaning not given.
std::string text(const char *s) { return s != nullptr ? s : ""; }

}  // namespace

// The interface's outputs are numbered as the conversion's.
static_assert(static_cast<int>(M11_OUTPUT_TEXT) == static_cast<int>(m11view::Output::Text) &&
              static_cast<int>(M11_OUTPUT_PLAIN) == static_cast<int>(m11view::Output::Plain) &&
              static_cast<int>(M11_OUTPUT_HTML) == static_cast<int>(m11view::Output::Html) &&
              static_cast<int>(M11_OUTPUT_TRACE) == static_cast<int>(m11view::Output::Trace) &&
              static_cast<int>(M11_OUTPUT_ODT) == static_cast<int>(m11view::Output::Odt) &&
              static_cast<int>(M11_OUTPUT_JSON) == static_cast<int>(m11view::Output::Json) &&
              static_cast<int>(M11_OUTPUT_FODT) == static_cast<int>(m11view::Output::Fodt));

// The range test relies on the outputs being numbered without gaps from TEXT to FODT; one added
// after FODT must move the upper bound.
bool outputOf(const m11_output &output, m11view::Output &converted) {
  const auto value = rawValueOf(output);
  if (value < static_cast<int>(M11_OUTPUT_TEXT) || value > static_cast<int>(M11_OUTPUT_FODT)) {
    return false;
  }
  converted = static_cast<m11view::Output>(value);
  return true;
}

bool readConversionOptions(const m11_options *caller, ConversionSettings &settings, m11_code &code,
                           std::string &error) {
  // Set once for every refusal below and left so on success, so `code` means something only when
  // the result is false. `settings` may then be partly filled.
  code = M11_ERROR_ARGUMENT;
  // Must come before optionsWithDefaults, which relies on struct_size.
  if (caller != nullptr && !sizeIsValid(caller)) {
    error = "the options' struct_size is smaller than the field itself";
    return false;
  }
  const m11_options o = optionsWithDefaults(caller);
  m11view::Options &options = settings.options;
  if (!outputOf(o.output, options.output)) {
    error = "unknown output " + std::to_string(rawValueOf(o.output));
    return false;
  }
  if (!paperOf(o.paper, options.paper)) {
    error = "unknown paper " + std::to_string(rawValueOf(o.paper));
    return false;
  }
  // The value that stands for the paper's own length skips the range check and is stored
  // unchanged.
  if (o.page_length != M11_PAGE_LENGTH_OF_PAPER && !m11view::isPageLength(o.page_length)) {
    error = m11view::pageLengthRefusal();
    return false;
  }
  options.pageLength = o.page_length;
  options.showCodes = o.show_codes != 0;
  options.strict = o.strict != 0;
  if (!text(o.date).empty() && !m11view::resolveDate(text(o.date), options.date, error)) {
    return false;
  }
  // The answers are the trace's; the other outputs have no breaks to answer.
  if (options.output == m11view::Output::Trace) {
    if (!m11view::isAnswers(text(o.answers))) {
      error = m11view::answersRefusal();
      return false;
    }
    options.answers = text(o.answers);
  }
  // Zero selects the default limit, so it cannot be used to ask for no limit.
  options.maxOdtBytes = o.max_odt_size != 0 ? o.max_odt_size : M11_DEFAULT_MAX_ODT_SIZE;
  settings.title = text(o.title);
  settings.count = o.count != 0;
  settings.heading = text(o.heading);
  settings.outputName = text(o.output_name);
  settings.digest = o.digest != 0;
  return true;
}

}  // namespace m11convert
