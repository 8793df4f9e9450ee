// Converting the files of the command line: one after the other to standard
// output, or in parallel into an output directory.
#pragma once

#include "cli_options.h"
#include "filter_library.h"

namespace m11view {

// Converts every file of `options`; returns the exit status (0 or 1).
int convertAll(const FilterLibrary &filter, const Options &options);

}  // namespace m11view
