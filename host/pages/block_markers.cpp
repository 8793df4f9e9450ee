/*
 * Builds a subdocument's marker lines from one shared label, so that the opening and closing lines
 * agree.
 */
#include "block_markers.h"

#include <cctype>
#include <string_view>

#include "codes.h"

namespace m11view {

std::string blockLabel(int32_t kind, int32_t variant) {
  std::string label(subdocumentName(kind));
  // Without a number the label is the bare name, with no trailing space.
  const std::string_view number = subdocumentNumber(variant);
  if (!number.empty()) label.append(" ").append(number);
  return label;
}

std::string blockBeginMarker(int32_t kind, int32_t variant) {
  return "[" + blockLabel(kind, variant) + "]";
}

std::string blockEndMarker(int32_t kind, int32_t variant) {
  std::string label = blockLabel(kind, variant);
  // tolower is undefined for negative values other than EOF, hence the unsigned cast.
  label[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(label[0])));
  return "[End of " + label + "]";
}

}  // namespace m11view
