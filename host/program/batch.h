// Converting the files of the command line: one after the other to standard
// output, or in parallel into an output directory.
#pragma once

#include <string>

#include "cli_options.h"

namespace m11view {

// Converts every file of `options` with the filter library at
// `filterPath`, which m11view has opened and checked; returns the exit
// status (0 or 1).
int convertAll(const CommandLine &options, const std::string &filterPath);

}  // namespace m11view
