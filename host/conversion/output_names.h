// Names of the outputs written into a directory: the input's base name with
// its extension replaced, never anything that reaches outside the directory.
// The bytes of a name are kept as they are, UTF-8 or not, so that an output
// sits beside its input's name in a listing; only where a name is shown is
// it made readable (display_name.h).
#pragma once

#include <string>

namespace m11view {

// The output file name for `input` ("-" is "stdin"), e.g. "letter.txt" for
// "samples/letter.m11". Returns false, with `error` set, when the input has
// no usable base name (".", "..", empty).
bool outputNameFor(const std::string &input, const std::string &extension, std::string &name,
                   std::string &error);

// The name a format shows as the document's title: the input's base name,
// as displayName() shows it.
std::string titleFor(const std::string &input);

// The name a batch shows for an input in its name lines and its progress:
// the path as displayName() shows it, "standard input" for "-".
std::string shownInputName(const std::string &input);

// What stands after the last '/' of `path` (all of it when there is none).
std::string baseNameOf(const std::string &path);
// The directory of `path`: what stands before its last '/', "." when
// there is none.
std::string directoryOf(const std::string &path);

}  // namespace m11view
