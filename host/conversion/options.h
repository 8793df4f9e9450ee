// What a conversion is asked for: the output and its settings, as the
// command line or the conversion library's caller gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paper.h"

namespace m11view {

// The largest document that --format=odt converts unless told otherwise:
// the ODT writer holds the whole document in memory, about 21 bytes for
// every byte of text.
inline constexpr uint64_t kDefaultMaxOdtBytes = 64ull * 1024 * 1024;

enum class Format { Text, Plain, Html, Trace, Odt, Json, Fodt };

struct Options {
  Format format = Format::Text;
  std::string answers;           // --answers=DIGITS (trace only)
  bool showCodes = false;        // --show-codes
  bool strict = false;           // --strict: a file that is no document fails
  Paper paper = kLetter;         // --paper=letter|a4
  int pageLength = -1;           // --page-length=N lines; 0 one continuous page; -1 the paper's
  std::string date;              // --date: the text of the date field; empty: a marked field
  std::string filterPath;        // --filter=PATH, else M11VIEW_FILTER
  std::string outputDir;         // -o DIR
  unsigned jobs = 0;             // -j N; 0 = the number of cores
  uint64_t maxOdtBytes = kDefaultMaxOdtBytes;  // --max-odt-size=MB
  bool recursive = false;        // -r: directories given are walked
  std::vector<std::string> includes;  // --include=GLOB: names -r converts besides *.m11
  std::vector<std::string> excludes;  // --exclude=GLOB: names -r leaves out
  bool quiet = false;            // --quiet: no progress, no summary
  std::string reportPath;        // --report=FILE: one JSON line per input
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
};

// The lines of a page: --page-length, else the paper's.
inline int pageLengthOf(const Options &o) { return o.pageLength >= 0 ? o.pageLength : o.paper.lines; }

}  // namespace m11view
