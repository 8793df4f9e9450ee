#include "conversion_options.h"

#include <vector>

#include "sized_struct.h"

namespace m11convert {
namespace {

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
  return o;
}

const char *formatName(m11_output output) {
  switch (output) {
    case M11_OUTPUT_TEXT: return "text";
    case M11_OUTPUT_PLAIN: return "plain";
    case M11_OUTPUT_HTML: return "html";
    case M11_OUTPUT_TRACE: return "trace";
    case M11_OUTPUT_ODT: return "odt";
    case M11_OUTPUT_JSON: return "json";
    case M11_OUTPUT_FODT: return "fodt";
  }
  return nullptr;
}

const char *paperName(m11_paper paper) {
  switch (paper) {
    case M11_PAPER_LETTER: return "letter";
    case M11_PAPER_A4: return "a4";
  }
  return nullptr;
}

std::string text(const char *s) { return s != nullptr ? s : ""; }

}  // namespace

bool readConversionOptions(const m11_options *caller, ConversionSettings &settings, m11_code &code,
                           std::string &error) {
  code = M11_ERROR_ARGUMENT;
  if (caller != nullptr && !sizeIsValid(caller)) {
    error = "the options' struct_size is smaller than the field itself";
    return false;
  }
  const m11_options o = optionsWithDefaults(caller);
  const char *format = formatName(o.output);
  const char *paper = paperName(o.paper);
  if (format == nullptr || paper == nullptr) {
    error = format == nullptr ? "unknown output " + std::to_string(static_cast<int>(o.output))
                              : "unknown paper " + std::to_string(static_cast<int>(o.paper));
    return false;
  }
  std::vector<std::string> args = {"m11convert", std::string("--format=") + format,
                                   std::string("--paper=") + paper};
  if (o.page_length != M11_PAGE_LENGTH_OF_PAPER) {
    args.push_back("--page-length=" + std::to_string(o.page_length));
  }
  if (o.show_codes != 0) args.emplace_back("--show-codes");
  if (o.strict != 0) args.emplace_back("--strict");
  if (!text(o.date).empty()) args.push_back("--date=" + text(o.date));
  // The answers are the trace's; the other outputs have no breaks to answer.
  if (o.output == M11_OUTPUT_TRACE && !text(o.answers).empty()) {
    args.push_back("--answers=" + text(o.answers));
  }
  args.emplace_back("--");
  args.emplace_back("-");
  std::vector<char *> argv;
  for (std::string &arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  m11view::Options parsed;
  if (!m11view::parseOptions(static_cast<int>(args.size()), argv.data(), parsed, error)) {
    return false;
  }
  parsed.files.clear();
  parsed.maxOdtBytes = o.max_odt_size != 0 ? o.max_odt_size : M11_DEFAULT_MAX_ODT_SIZE;
  settings.options = std::move(parsed);
  settings.title = text(o.title);
  settings.count = o.count != 0;
  return true;
}

}  // namespace m11convert
