// The command line of m11view.
#pragma once

#include <string>

#include "options.h"

namespace m11view {

// Parses argv. On a bad command line returns false with `error` set to the
// sentence to print before the usage line.
bool parseOptions(int argc, char **argv, Options &options, std::string &error);

const char *usageLine();
const char *helpText();

}  // namespace m11view
