// Where the conversion library finds the filter: as m11view does, except
// that "beside itself" is the directory of libm11convert.so.
#pragma once

#include <string>

#include "filter_library.h"

namespace m11convert {

// Loads the filter into `filter`: `explicitPath` when not empty, else the
// file named by M11VIEW_FILTER, else libvs_m11.so beside this library,
// else libvs_m11.so.1 through the loader's search path. False with `error`
// set to the sentence for the caller, naming every place tried when the
// filter was in none of them.
bool loadFilter(const std::string &explicitPath, m11view::FilterLibrary &filter,
                std::string &error);

}  // namespace m11convert
