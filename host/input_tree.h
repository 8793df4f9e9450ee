// The inputs of a batch: the files of the command line, and with -r the
// files found in the directories it names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "file_id.h"

namespace m11view {

struct BatchInput {
  std::string path;     // as given, or as the walk found it; "-" is standard input
  std::string mirror;   // the directory below DIR its output goes into; empty: DIR
  std::string problem;  // why the walk could not take it (an unreadable directory)
};

// Every input of `options`, in the order of the command line; the files
// of a directory that -r walks come in the order of their paths, so that a
// batch runs the same way every time. `outputDir`: DIR, which is never
// walked into when it lies inside a tree. `notices` gets a line for each
// directory in which no file was found to convert.
std::vector<BatchInput> gatherInputs(const Options &options, const std::optional<FileId> &outputDir,
                                     std::string &notices);

// Whether -r converts a file of this base name: one ending in .m11 in any
// case, or with --include one that matches any of its patterns.
bool isWantedName(const Options &options, const std::string &name);

}  // namespace m11view
