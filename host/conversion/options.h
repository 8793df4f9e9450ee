// What a conversion is asked for: the output and its settings, as the
// conversion library's caller gives them.
#pragma once

#include <cstdint>
#include <string>

#include "paper.h"

namespace m11view {

// The largest document that --format=odt converts unless told otherwise:
// the ODT writer holds the whole document in memory, about 21 bytes for
// every byte of text.
inline constexpr uint64_t kDefaultMaxOdtBytes = 64ull * 1024 * 1024;

// The outputs a document is converted to; what each one is, is said by
// its descriptor (output_kinds.h).
enum class Output { Text, Plain, Html, Trace, Odt, Json, Fodt };

// The settings of one conversion. Which documents, where their outputs go
// and how a batch runs are the program's (program/cli_options.h).
struct Options {
  Output output = Output::Text;
  std::string answers;           // the trace's answers to the filter's breaks
  bool showCodes = false;        // text, HTML: embedded commands shown
  bool strict = false;           // a file that is no document fails
  Paper paper = kLetter;
  int pageLength = -1;           // lines; 0 one continuous page; -1 the paper's
  std::string date;              // the text of the date field; empty: a marked field
  uint64_t maxOdtBytes = kDefaultMaxOdtBytes;  // the largest document held for ODT
};

// The lines of a page: --page-length, else the paper's.
inline int pageLengthOf(const Options &o) { return o.pageLength >= 0 ? o.pageLength : o.paper.lines; }

}  // namespace m11view
