// A caller's m11_options as m11view's Options: built as m11view's command
// line and read by m11view's own parser, so that every value is checked
// by the same rules and refused with the same sentence.
#pragma once

#include <string>

#include "cli_options.h"
#include "m11convert.h"

namespace m11convert {

struct ConversionSettings {
  m11view::Options options;
  std::string title;  // empty: the document's own
  bool count = false;
};

// False with `code` and `error` set when the options cannot be taken.
// `caller` may be NULL (the defaults).
bool readConversionOptions(const m11_options *caller, ConversionSettings &settings, m11_code &code,
                           std::string &error);

}  // namespace m11convert
