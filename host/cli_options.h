// The command line of m11view.
#pragma once

#include <string>
#include <vector>

namespace m11view {

enum class Format { Text, Plain, Html, Trace };

struct Options {
  Format format = Format::Text;
  std::string answers;           // --answers=DIGITS (trace only)
  bool showCodes = false;        // --show-codes
  std::string filterPath;        // --filter=PATH, else M11VIEW_FILTER
  std::string outputDir;         // -o DIR
  unsigned jobs = 0;             // -j N; 0 = the number of cores
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
};

// Parses argv. On a bad command line returns false with `error` set to the
// sentence to print before the usage line.
bool parseOptions(int argc, char **argv, Options &options, std::string &error);

const char *usageLine();
const char *helpText();

// The file name extension of an output in a directory: txt, html, trace.
const char *outputExtension(Format format);

}  // namespace m11view
