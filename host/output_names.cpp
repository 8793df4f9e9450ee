/*
 * Derives a document's title and its output file name from the input path, by text alone.
 */
#include "output_names.h"

namespace m11view {
namespace {

std::string baseName(const std::string &path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A leading dot belongs to the name (".notes" has no extension).
std::string withoutExtension(const std::string &name) {
  const auto dot = name.rfind('.');
  // Only the last extension goes: "a.tar.gz" becomes "a.tar".
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::string titleFor(const std::string &input) {
  return input == "-" ? std::string("stdin") : baseName(input);
}

bool outputNameFor(const std::string &input, const std::string &extension, std::string &name,
                   std::string &error) {
  const std::string base = titleFor(input);
  // A path that ends in a slash, such as "samples/", has an empty base name and is refused here;
  // `name` then stays untouched.
  if (base.empty() || base == "." || base == "..") {
    error = "no file name to name its output after";
    return false;
  }
  name = withoutExtension(base) + "." + extension;
  return true;
}

}  // namespace m11view
