// A caller's m11_options as the conversion's Options, each value checked by
// the rules that m11view's command line applies (option_rules.h) and
// refused in the same words.
#pragma once

#include <string>

#include "m11convert.h"
#include "options.h"

namespace m11convert {

struct ConversionSettings {
  m11view::Options options;
  std::string title;       // empty: the document's own
  bool count = false;
  std::string heading;     // written just before the document
  std::string outputName;  // empty: the output's own name in messages
  bool digest = false;
};

// False with `code` and `error` set when the options cannot be taken.
// `caller` may be NULL (the defaults).
bool readConversionOptions(const m11_options *caller, ConversionSettings &settings, m11_code &code,
                           std::string &error);

// The conversion's own value of an output of the interface; false for a
// value this version does not know (any int a C caller put there).
bool outputOf(const m11_output &output, m11view::Output &converted);

}  // namespace m11convert
