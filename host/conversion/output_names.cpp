/*
 * Derives the names of outputs and the names shown to the user from an input path, by cutting at
 * the last slash and the last dot. File names keep their raw bytes; only titles and shown names
 * pass through displayName().
 */
#include "output_names.h"

#include "display_name.h"

namespace m11view {
namespace {

// A leading dot belongs to the name (".notes" has no extension).
std::string withoutExtension(const std::string &name) {
  const auto dot = name.rfind('.');
  // Only the last extension goes: "a.tar.gz" becomes "a.tar".
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string rawBaseName(const std::string &input) {
  return input == "-" ? std::string("stdin") : baseNameOf(input);
}

}  // namespace

std::string baseNameOf(const std::string &path) {
  const auto slash = path.rfind('/');
  // A path ending in a slash gives an empty name, which outputNameFor() refuses.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string directoryOf(const std::string &path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/x" the text before the slash is empty, so the root is returned explicitly.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string titleFor(const std::string &input) { return displayName(rawBaseName(input)); }

std::string shownInputName(const std::string &input) {
  return input == "-" ? std::string("standard input") : displayName(input);
}

bool outputNameFor(const std::string &input, const std::string &extension, std::string &name,
                   std::string &error) {
  const std::string base = rawBaseName(input);
  if (base.empty() || base == "." || base == "..") {
    error = "no file name to name its output after";
    return false;
  }
  name = withoutExtension(base) + "." + extension;
  return true;
}

}  // namespace m11view
