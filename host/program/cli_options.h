// The command line of m11view: the conversion's settings, as the
// conversion library takes them, and how the batch runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "m11convert.h"

namespace m11view {

struct CommandLine {
  // The conversion, as m11_options says it.
  m11_output output = M11_OUTPUT_TEXT;  // --format
  std::string answers;                  // --answers=DIGITS (trace only)
  bool showCodes = false;               // --show-codes
  bool strict = false;                  // --strict: a file that is no document fails
  m11_paper paper = M11_PAPER_LETTER;   // --paper=letter|a4
  int pageLength = M11_PAGE_LENGTH_OF_PAPER;  // --page-length=N lines; 0 one continuous page
  std::string date;                     // --date, resolved: YYYY-MM-DD; empty: a marked field
  uint64_t maxOdtBytes = M11_DEFAULT_MAX_ODT_SIZE;  // --max-odt-size=MB
  // The batch.
  std::string filterPath;        // --filter=PATH
  std::string outputDir;         // -o DIR
  unsigned jobs = 0;             // -j N; 0 = the number of cores
  bool recursive = false;        // -r: directories given are walked
  std::vector<std::string> includes;  // --include=GLOB: names -r converts besides *.m11
  std::vector<std::string> excludes;  // --exclude=GLOB: names -r leaves out
  bool quiet = false;            // --quiet: no progress, no summary
  std::string reportPath;        // --report=FILE: one JSON line per input
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
};

// What the library says of the output chosen.
m11_output_info outputInfoOf(const CommandLine &commandLine);

// Parses argv. On a bad command line returns false with `error` set to the
// sentence to print before the usage line.
bool parseOptions(int argc, char **argv, CommandLine &options, std::string &error);

const char *usageLine();
const char *helpText();

}  // namespace m11view
