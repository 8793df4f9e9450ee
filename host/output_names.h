// Names of the outputs written into a directory: the input's base name with
// its extension replaced, never anything that reaches outside the directory.
#pragma once

#include <string>

namespace m11view {

// The output file name for `input` ("-" is "stdin"), e.g. "letter.txt" for
// "samples/letter.m11". Returns false, with `error` set, when the input has
// no usable base name (".", "..", empty).
bool outputNameFor(const std::string &input, const std::string &extension, std::string &name,
                   std::string &error);

// The name a format shows as the document's title: the input's base name.
std::string titleFor(const std::string &input);

}  // namespace m11view
