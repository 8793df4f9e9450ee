// The inputs of a batch: the files of the command line, and with -r the
// files found in the directories it names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "file_id.h"

namespace m11view {

// Why a directory given without -r is not converted.
inline constexpr const char *kDirectoryWithoutR =
    "is a directory (use -r to convert the documents in it)";

struct BatchInput {
  std::string path;     // as given, or as the walk found it; "-" is standard input
  std::string mirror;   // the directory below DIR its output goes into; empty: DIR
  std::string problem;  // why it cannot be converted (an unreadable directory, say)
};

// A file that -r found and did not convert: the report keeps a line for
// it, so that the report accounts for every file of the tree.
struct PassedOver {
  std::string path;
  std::optional<uint64_t> size;  // of a regular file
  std::string reason;
  size_t before = 0;  // how many inputs come before it in the order of paths
};

// A tree mirrored under another name than its base name, because an
// earlier tree of the command line has that name.
struct RenamedTree {
  std::string root;    // as given
  std::string mirror;  // "archive-2"
};

struct GatheredInputs {
  std::vector<BatchInput> inputs;
  std::vector<PassedOver> passedOver;  // in the order of `before`
  std::vector<RenamedTree> renamed;
  std::string notices;  // a line for each directory with no file to convert
};

// Every input of `options`, in the order of the command line; the files
// of a directory that -r walks come in the order of their paths, so that a
// batch runs the same way every time. `outputDir`: DIR, which is never
// walked into when it lies inside a tree.
GatheredInputs gatherInputs(const CommandLine &options, const std::optional<FileId> &outputDir);

// Why -r does not convert a file of this base name, empty when it does: it
// converts one ending in .m11 in any case or matching an --include, unless
// it matches an --exclude.
std::string reasonToPassOver(const CommandLine &options, const std::string &name);

}  // namespace m11view
